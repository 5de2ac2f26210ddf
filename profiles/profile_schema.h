// The members of a profile document the program reads, with the type and range of each, checked
// before a profile from outside (an import) is stored. Members the schema does not name are kept
// as they are, but the document as a whole must stay shallow and, written as the program writes it,
// within the size an import accepts, so that storing it never makes a file that cannot be imported
// again.
#pragma once

#include <json/value.h>

#include <cstddef>
#include <string>

namespace orvid {

// Nesting of the deepest member the program reads is 6 ("Device", section, "CustomLightMode",
// "LightColorInfo", group, light); unknown members may nest a little deeper, not without end.
inline constexpr int kMaxProfileNesting = 12;

// "" when the document fits the schema, else where it does not (a member path and what is wrong).
// Null members count as absent everywhere, as the readers treat them.
std::string ProfileSchemaProblem(const Json::Value& document);

// Whether the document, written as the program writes it (styled, three spaces a level, CR LF),
// takes at most `limit` bytes. A document that is sure to be larger is refused before it is written
// out in memory: nested arrays grow by their indentation on every line.
bool FitsWhenStored(const Json::Value& document, std::size_t limit);

} // namespace orvid
