#pragma once
/// The form's page: one HTML file with its script and style, built into
/// the program.

#include <string>
#include <string_view>

namespace app {

/// The page, its script and style marked with nonce (the only ones the
/// page's content security policy lets run).
std::string form_page(std::string_view nonce);

}  // namespace app
