// Text made safe to place inside HTML elements and quoted attribute values.
#pragma once

#include <string>
#include <string_view>

namespace server {

std::string HtmlEscape(std::string_view text);

}  // namespace server
