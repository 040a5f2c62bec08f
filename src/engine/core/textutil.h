#pragma once
// Conversions between the engine's two text forms (8-bit for definition files and scripts,
// UTF-16 for file names and screen text), the 16.16 number reader, and program-folder paths.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Copies the low byte of every UTF-16 unit; the caller's buffer holds length + 1 bytes.
void WideToNarrow(const char16_t *wide, char *narrow);
std::string WideToNarrow(std::u16string_view wide);

// Widens every byte zero-extended (0x80..0xFF become U+0080..U+00FF); buffer holds length + 1 units.
void NarrowToWide(char16_t *wide, const char *narrow);
std::u16string NarrowToWide(std::string_view narrow);

// A copy of text in a block from Allocate, terminator included; the caller releases it with
// Free. Null for null.
char *StrDup(const char *text);
char16_t *WStrDup(const char16_t *text);

// UTF-16 helpers in place of the handheld's wide C library.
size_t WStrLen(const char16_t *text);
// Compares ignoring ASCII letter case, like _wcsicmp: <0, 0 or >0.
int WStrCaseCmp(std::u16string_view a, std::u16string_view b);
bool WStrEqualNoCase(std::u16string_view a, std::u16string_view b);
// Compares 8-bit text ignoring ASCII letter case: <0, 0 or >0.
int StrCaseCmp(std::string_view a, std::string_view b);
bool StrEqualNoCase(std::string_view a, std::string_view b);
// Reads a leading signed decimal integer like _wtoi (0 when there is none).
int WToInt(std::u16string_view text);

// Reads 16.16 fixed point from text: digits form one integer, '-' anywhere negates,
// the last '.' marks the point; extra fraction digits beyond six are dropped.
int32_t ParseFixed(std::string_view text);

// A path in the program folder: a name starting with '/' or '\' is returned unchanged;
// otherwise program folder + [subfolder + '/'] + name, with every '\' turned into '/'.
std::u16string MakeProgramPath(std::u16string_view name, const char16_t *subfolder = nullptr);

}  // namespace engine
