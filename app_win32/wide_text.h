// UTF-8, as the jobs and the window's description hold text, to the UTF-16 of
// the wide Win32 calls. The one place where the window converts text.
#pragma once

#include <string>
#include <string_view>

namespace orrindale::win32 {

std::wstring WideFromUtf8(std::string_view text);

}  // namespace orrindale::win32
