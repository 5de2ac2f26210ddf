// Placeholder so a folder without sources still forms a library.
namespace orvid { int emptyTranslationUnit = 0; }
