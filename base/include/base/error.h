// Header only, a template and inline helpers: the error type that every
// Orrindale job returns when a file can't be read or written, and a small
// expected-style wrapper to carry it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace orrindale {

// What went wrong, in categories a caller can act on (the command line maps
// them to exit statuses, the window to message box icons).
enum class ErrorCode {
    kNoFileChosen,         // the user named no file
    kCannotRead,           // the input is missing, a folder, unreadable or fails mid-read
    kUnsupportedEncoding,  // the input is text in an encoding we can't take (UTF-16)
    kCannotWrite,          // an output file can't be created, written or put in place
    kPathUnresolvable,     // a path can't be made absolute
    kTooLarge,             // the input holds more than its output format can take
    kOutOfMemory,          // the job needed more memory than the system would give
    kFolderBusy,           // another job is writing its outputs in the same folder
    kStopped,              // the user stopped the job before it put its files in place
    kNothingToWrite,       // the input leaves nothing to write: no record to upload, no result
};

struct Error {
    ErrorCode code;
    std::string message;  // one or two plain sentences, naming the file and the reason
};

// What the user is told when a job is started without a file.
inline constexpr std::string_view kSelectFileFirst = "Select a file first";

inline Error NoFileChosen() {
    return {ErrorCode::kNoFileChosen, std::string(kSelectFileFirst)};
}

// Either a value or the Error that prevented it. Deliberately small: we only
// need to test, read the value and read the error.
template <class T>
class [[nodiscard]] Expected {
public:
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Expected(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool has_value() const { return m_state.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, Error> m_state;
};

// The outcome of an operation that yields nothing but may fail.
struct Done {};
using Status = Expected<Done>;

inline Status Ok() {
    return Done{};
}

}  // namespace orrindale
