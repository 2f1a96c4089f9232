// A TIN list reviewed in memory, row for row: what the review sends for each
// row of the list, or in which step and why it removes the row, beside the
// row's own cells. Nothing is written; the results conversion uses it to match
// the service's answer back to the payer's own list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/job_progress.h"

namespace orrindale::review {

// What the review does with one row of a list. The views stay valid as long
// as the ReviewedList they came from.
struct RowFate {
    // The record as the ready file holds it, for a row that is sent. All
    // empty for a row that is not.
    std::string_view type;
    std::string_view tin;
    std::string_view name;
    std::string_view account;
    bool sent = false;
    // For a row that is not sent: the step (1 to 3) that removed it, and the
    // reason as the report gives it ("TIN length is 10 (too long)", "Type is
    // 4, which is incorrect", "Identical TIN").
    int removedInStep = 0;
    std::string_view reason;
    // For a row that step 2 removed: the earlier row (from 0) of the same TIN.
    std::optional<std::size_t> sameTinAs;
};

class ReviewedList {
public:
    ReviewedList(ReviewedList&&) noexcept;
    ReviewedList& operator=(ReviewedList&&) noexcept;
    ReviewedList(const ReviewedList&) = delete;
    ReviewedList& operator=(const ReviewedList&) = delete;
    ~ReviewedList();

    // The list's rows, a heading row not counted: as many as the review reads.
    std::size_t RowCount() const;
    // The rows that the review sends.
    std::size_t SentCount() const;
    // The widest row's number of cells (of the heading row too).
    std::size_t ColumnCount() const;

    // The list's own column headings: the cells of its heading row, or, for
    // a list without one, empty.
    const std::vector<std::string>& Headings() const;

    // The cells of row `row` (from 0, below any heading row) from the first
    // column on, as the file holds them, into `cells`: a semicolon line
    // split at its first three semicolons, a spreadsheet's row cell for
    // cell. Empty cells at the end of a row may be left out.
    void Cells(std::size_t row, std::vector<std::string_view>& cells) const;

    RowFate Fate(std::size_t row) const;

    // What the list holds, known only where it is filled in.
    struct Data;
    explicit ReviewedList(std::unique_ptr<Data> data);

private:
    std::unique_ptr<Data> m_data;
};

// Reads the TIN list at `list` as RunReview reads it (any of its forms), runs
// the five steps that decide what is sent over it in memory, and reads each
// row's own cells. Writes nothing. Errors: those of RunReview's reading
// (kCannotRead, kUnsupportedEncoding, kTooLarge), kCannotRead for a list that
// is not a regular file (it is read twice) or that changed between the two
// readings, and kStopped when `meter` asks to stop.
Expected<ReviewedList> ReviewListInMemory(const std::filesystem::path& list,
                                          ProgressMeter* meter = nullptr);

}  // namespace orrindale::review
