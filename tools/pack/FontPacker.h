#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pack {

// Fonts at pack time. A font file (.ttf, .otf, .ttc) under assets/ is packed as it is, once checked. A
// "Font" document may name its file with "source" instead of "file": a font on the build machine (an
// absolute path, or one relative to the document's folder), such as a system font package's file. The
// pack copies that file into the bundle beside the document and rewrites the document to reference it,
// so the shell only ever reads bundled fonts.
class FontPacker {
 public:
  // Whether `bytes` of the font file `entry` are a font; `error` says why not.
  static bool CheckFontFile(std::string_view bytes, std::string& error);

  struct Embedded {
    std::string entry;  // entry name of the copied font file: the document's entry plus its extension
    std::string bytes;
  };
  // For a Font document with "source": the font file to add to the bundle, and `document` rewritten to
  // reference it. None without "source" (the document stays as it is). `error` is set, with none, when
  // the document has neither "file" nor "source", or the source cannot be read or is not a font.
  static std::optional<Embedded> Embed(std::string& document, const std::string& entry,
                                       const std::filesystem::path& documentFile, std::string& error);
};

}  // namespace pack
