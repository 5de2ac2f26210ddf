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

// The largest profile file an import accepts, and so the largest one the program stores.
inline constexpr std::size_t kMaxProfileBytes = 8 * 1024 * 1024;

// "" when the document fits the schema, else where it does not (a member path and what is wrong).
// Null members count as absent everywhere, as the readers treat them.
std::string ProfileSchemaProblem(const Json::Value& document);

// Whether the document, written as the program writes it (styled, three spaces a level, CR LF),
// takes at most `limit` bytes. A document that is sure to be larger is refused before it is written
// out in memory: nested arrays grow by their indentation on every line.
bool FitsWhenStored(const Json::Value& document, std::size_t limit);

// The text of a profile document as the program stores it (JsonFileHelper::StyledText), made one an
// import accepts by leaving out only what the program does not read: members the schema does not
// name, and named members holding a container of another shape. Those that nest deeper than
// kMaxProfileNesting are left out first (written styled, each of their levels would be a line
// indented deeper than the last); then, while the text is larger than `limit`, the largest of the
// rest. `leftOut` tells whether anything was left out of `document`. "" when the document is
// larger than `limit` even without them.
std::string StoredProfileText(Json::Value* document, std::size_t limit, bool* leftOut);

// False when a document read from `textSize` bytes surely stays within what an import accepts once
// stored (it nests at most kMaxProfileNesting levels, and no value of so shallow a document grows,
// written styled, to more than 40 times its bytes); true when StoredProfileText has to look.
bool MayOutgrowAnImport(const Json::Value& document, std::size_t textSize);

} // namespace orvid
