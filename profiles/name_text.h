// The characters a profile or macro name may hold.
//
// Names are shown in lists, titles and messages and written into file names' places in the stored
// lists. A name must not carry characters that change how the text around it shows or that show as
// nothing: control characters, the bidirectional embeddings, overrides, isolates and marks, line
// and paragraph separators, and the other invisible format characters (the zero-width joiners that
// emoji sequences need aside).
#pragma once

#include <QString>

namespace orvid {

bool IsRefusedNameCharacter(char32_t c);

// Whether a name typed by the user holds such a character; such a name is refused.
bool HasRefusedNameCharacters(const QString& name);

// A name taken from a file's title without those characters.
QString WithoutRefusedNameCharacters(const QString& name);

} // namespace orvid
