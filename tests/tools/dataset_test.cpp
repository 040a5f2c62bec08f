// The built data set against everything that names its files: each file name in quotes in the
// program's sources, and each file name a mission, template, weapon-system, background,
// layout, page, cockpit or mission-script source of the data names, is found by the file
// manager (program folder, then data.zip) and loads through the reader of its kind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/textutil.h"
#include "engine/files/deffile.h"
#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/shell/engine.h"
#include "engine/sprite/spritedefcache.h"
#include "engine/ui/font.h"
#include "lib/scriptassembler.h"
#include "objects/animatedmodelset.h"
#include "objects/kxobject.h"
#include "platform/songplayer.h"
#include "platform/soundkit.h"
#include "render3d/assets/materialcache.h"
#include "render3d/assets/materialfile.h"
#include "render3d/assets/modelfile.h"
#include "render3d/backdrop/tunnel.h"
#include "support/filefixture.h"

namespace {

namespace fs = std::filesystem;

// The kinds of file the program reads, by extension.
const std::set<std::string> FILE_EXTENSIONS = {"spr", "bmp", "rl",  "gif", "fnt", "y3d", "y3da",
                                               "wav", "xm",  "def", "ini", "txt", "nbc", "dat"};

// Names in the sources that are not data the program reads: what it writes, and the examples
// of its comments and diagnostics.
const std::set<std::string> NOT_DATA = {
    "scenelog.txt",                    // the scene's log, written
    "halvex_error.txt",                // the fatal report, written
    "missions/corsairpack/races.def",  // the campaign pack keeps the path; nothing reads it
};

std::string Lower(std::string s) {
    for (char &c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '\\') c = '/';
    }
    return s;
}

bool NameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A file name the program reads: folders and a name of letters, digits, '_' and '-' (the
// first character a letter or a digit) split by single slashes or backslashes, then one of the
// extensions in any case.
bool IsFileName(std::string_view s) {
    const size_t dot = s.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    if (!FILE_EXTENSIONS.count(Lower(std::string(s.substr(dot + 1))))) return false;
    if (!NameChar(s[0]) || s[0] == '_') return false;
    for (size_t i = 0; i < dot; ++i) {
        const char c = s[i];
        if (c == '/' || c == '\\') {
            if (i + 1 == dot || !(NameChar(s[i + 1]) || s[i + 1] == '-')) return false;
        } else if (!NameChar(c) && c != '-') {
            return false;
        }
    }
    return true;
}

// The matches of a pattern in text, left to right without overlap: at each position, match
// (text, position, captured part) gives the end of a match starting there, or npos for none.
template <typename Match>
std::vector<std::string> Captures(std::string_view text, Match match) {
    std::vector<std::string> out;
    for (size_t pos = 0; pos < text.size();) {
        std::string_view captured;
        const size_t end = match(text, pos, captured);
        if (end == std::string_view::npos) {
            ++pos;
            continue;
        }
        out.emplace_back(captured);
        pos = end;
    }
    return out;
}

constexpr size_t NONE = std::string_view::npos;

size_t NameEnd(std::string_view text, size_t i) {
    while (i < text.size() && NameChar(text[i])) ++i;
    return i;
}
size_t SkipBlanks(std::string_view text, size_t i) {
    while (i < text.size() && Blank(text[i])) ++i;
    return i;
}
bool At(std::string_view text, size_t i, std::string_view word) { return text.substr(i, word.size()) == word; }

// A double-quoted literal on one line (backslash escapes taken as pairs), its inside captured.
size_t QuotedAt(std::string_view text, size_t pos, std::string_view &inside) {
    if (text[pos] != '"') return NONE;
    for (size_t i = pos + 1; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            inside = text.substr(pos + 1, i - pos - 1);
            return i + 1;
        }
        if (c == '\n') return NONE;
        if (c == '\\') {
            if (i + 1 >= text.size() || text[i + 1] == '\n' || text[i + 1] == '\r') return NONE;
            i += 2;
        } else {
            ++i;
        }
    }
    return NONE;
}

// '"', a name, '"': the name captured.
size_t QuotedWordAt(std::string_view text, size_t pos, std::string_view &word) {
    if (pos >= text.size() || text[pos] != '"') return NONE;
    const size_t end = NameEnd(text, pos + 1);
    if (end == pos + 1 || end >= text.size() || text[end] != '"') return NONE;
    word = text.substr(pos + 1, end - pos - 1);
    return end + 1;
}

// Every file name in double quotes in text. A literal with "\\\\" in it is code, its escapes
// undone; comments write a name with single backslashes as it stands.
std::vector<std::string> QuotedFileNames(const std::string &text) {
    std::vector<std::string> out;
    for (const std::string &raw : Captures(text, QuotedAt)) {
        std::string s;
        if (raw.find("\\\\") == std::string::npos) s = raw;
        else
            for (size_t i = 0; i < raw.size(); ++i) s += raw[i] == '\\' && i + 1 < raw.size() ? raw[++i] : raw[i];
        if (IsFileName(s)) out.push_back(s);
    }
    return out;
}

// Every file name in a data text file: quoted or a bare value between separators.
std::vector<std::string> DataFileNames(const std::string &text) {
    auto pathChar = [](char c) { return NameChar(c) || c == '-' || c == '/' || c == '\\' || c == '.'; };
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        if (!pathChar(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && pathChar(text[end])) ++end;
        std::string s = text.substr(i, end - i);
        i = end;
        while (!s.empty() && s.back() == '.') s.pop_back();
        if (IsFileName(s)) out.push_back(s);
    }
    return out;
}

// The fonts text names without folder or extension ("fonts\<name>.fnt"): the data's font keys
// (FONT=name in pages, HudFont = "name" in cockpits) and, in the sources, the font tables and
// the fonts the screens load by name.
std::vector<std::string> FontNames(const std::string &text, bool source) {
    // FONT or Font, '=', maybe a quote, the name.
    auto dataKey = [](std::string_view t, size_t pos, std::string_view &name) {
        if (!At(t, pos, "FONT") && !At(t, pos, "Font")) return NONE;
        size_t i = SkipBlanks(t, pos + 4);
        if (i >= t.size() || t[i] != '=') return NONE;
        i = SkipBlanks(t, i + 1);
        if (i < t.size() && t[i] == '"') ++i;
        const size_t end = NameEnd(t, i);
        if (end == i) return NONE;
        name = t.substr(i, end - i);
        return end;
    };
    // OptionalFont("name") or the menu controls' u"FONT", u"name".
    auto sourceCall = [](std::string_view t, size_t pos, std::string_view &name) {
        for (std::string_view call : {std::string_view("OptionalFont("), std::string_view("u\"FONT\", u")})
            if (At(t, pos, call)) return QuotedWordAt(t, pos + call.size(), name);
        return NONE;
    };
    // FONT_NAMES[...] = { ... }: what the braces hold.
    auto sourceTable = [](std::string_view t, size_t pos, std::string_view &inside) {
        if (!At(t, pos, "FONT_NAMES[")) return NONE;
        size_t i = t.find(']', pos + 11);
        if (i == NONE) return NONE;
        i = SkipBlanks(t, i + 1);
        if (i >= t.size() || t[i] != '=') return NONE;
        i = SkipBlanks(t, i + 1);
        if (i >= t.size() || t[i] != '{') return NONE;
        const size_t close = t.find('}', i + 1);
        if (close == NONE) return NONE;
        inside = t.substr(i + 1, close - i - 1);
        return close + 1;
    };
    std::vector<std::string> out;
    auto add = [&out](const std::string &name) { out.push_back("fonts\\" + name + ".fnt"); };
    for (const std::string &name : source ? Captures(text, sourceCall) : Captures(text, dataKey)) add(name);
    if (source)
        for (const std::string &table : Captures(text, sourceTable))
            for (const std::string &name : Captures(table, QuotedWordAt)) add(name);
    return out;
}

TEST(DataSetNames, FontsByName) {
    struct Case {
        const char *text;
        bool source;
        std::vector<std::string> fonts;
    } cases[] = {
        {"<TEXT TITLE=\"a\" FONT=9pt_email ALIGN=LEFT>\nHudFont = \"sp_age_bl_12\"\n", false,
         {"fonts\\9pt_email.fnt", "fonts\\sp_age_bl_12.fnt"}},
        {"const char *const MENU_FONT_NAMES[MENU_FONT_COUNT] = {\"a_12\",\n \"b\"};\nOptionalFont(\"font1\");", true,
         {"fonts\\font1.fnt", "fonts\\a_12.fnt", "fonts\\b.fnt"}},
        {"Text(u\"FONT\", u\"font1\"); FONT=x", true, {"fonts\\font1.fnt"}},
    };
    for (const Case &c : cases) EXPECT_EQ(FontNames(c.text, c.source), c.fonts) << c.text;
}

TEST(DataSetNames, FoundInQuotesAndInDataText) {
    struct Case {
        const char *text;
        std::vector<std::string> quoted, data;
    } cases[] = {
        {R"(Load(u"gfx\\hud\\a.spr", "ui/menu.def");)", {"gfx\\hud\\a.spr", "ui/menu.def"}, {"ui/menu.def"}},
        {R"(// reads "ui\fade.spr" and "_near.y3d")", {"ui\\fade.spr"}, {"ui\\fade.spr"}},
        {R"("fonts\<name>.fnt" "models\\" "a b.wav")", {}, {"b.wav"}},
        {"Model=\"fighter_near.y3d\",300,mid.y3d\nScript=missions\\m1\\m1.nbc\n", {"fighter_near.y3d"},
         {"fighter_near.y3d", "mid.y3d", "missions\\m1\\m1.nbc"}},
        {"// see \"gamesettings.ini\".\nx = 1.5;", {"gamesettings.ini"}, {"gamesettings.ini"}},
        // doubled separators, a leading underscore and two dots name nothing; the extension
        // is taken in any case
        {R"("a//b.spr" "_x.bmp" "A.SPR" "c.d.wav")", {"A.SPR"}, {"A.SPR"}},
        // a quote left open at the line's end is no literal: the next quote opens one
        {"\"gfx\\a.spr\n\"ui/b.def\"", {"ui/b.def"}, {"gfx\\a.spr", "ui/b.def"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QuotedFileNames(c.text), c.quoted) << c.text;
        EXPECT_EQ(DataFileNames(c.text), c.data) << c.text;
    }
}

std::string ReadWhole(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The names of data.zip's entries, as the zip tool lists them.
std::vector<std::string> ZipEntries(const fs::path &zip) {
    std::vector<std::string> out;
    const std::string command = "unzip -Z1 '" + zip.string() + "'";
    std::FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char line[1024];
    while (std::fgets(line, sizeof(line), pipe)) {
        std::string s = line;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        if (!s.empty() && s.back() != '/') out.push_back(s);
    }
    pclose(pipe);
    return out;
}

class DataSetTest : public ::testing::Test {
protected:
    DataSetTest() {
        fs::copy_file(fs::path(MORVANE_PROGRAM_DIR) / "data.zip", folder_.Root() / "data.zip");
        engine::InstallEngineFiles();
        render3d::InitMaterialCache();
    }
    ~DataSetTest() override {
        render3d::FreeAllMaterials();
        engine::SetEngineSpriteDefCache(nullptr);
        engine::SetEngineImageCache(nullptr);
        engine::SetEngineFileManager(nullptr);
    }

    bool Load(const std::string &name, engine::FileData &out) {
        return engine::EngineFileManager()->LoadFile(engine::NarrowToWide(name), out) == engine::FILE_OK;
    }
    bool There(const std::string &name) {
        engine::FileData d;
        return Load(name, d);
    }

    // The name under which the program finds a reference: as it stands, or in the folder
    // its kind is read from (models, materials, fonts).
    std::string Resolve(const std::string &ref) {
        const std::string ext = ref.substr(ref.rfind('.') + 1);
        std::vector<std::string> candidates = {ref};
        if (ext == "y3d") candidates.push_back("models\\" + ref);
        if (ext == "bmp") candidates.push_back("materials\\" + ref);
        if (ext == "fnt") candidates.push_back("fonts\\" + ref);
        for (const std::string &c : candidates)
            if (There(c)) return c;
        return "";
    }

    // Why the file at name does not load through its reader, or "".
    std::string LoadFailure(const std::string &name) {
        const std::string lower = Lower(name);
        const std::string ext = lower.substr(lower.rfind('.') + 1);
        const std::u16string wide = engine::NarrowToWide(name);
        engine::FileData data;
        if (!Load(name, data)) return "not found";
        if (ext == "spr") {
            engine::SpriteDef *def = engine::EngineSpriteDefCache()->Get(wide, 0, false);
            if (!def) return "sprite definition does not load";
            engine::EngineSpriteDefCache()->Release(def);
        } else if ((ext == "bmp" || ext == "rl" || ext == "gif") && lower.rfind("materials/", 0) == 0) {
            std::unique_ptr<render3d::PalettedTexture> texture;
            if (render3d::ReadMaterialFile(name.substr(10), texture) != 0) return "material does not load";
        } else if (ext == "bmp" || ext == "rl" || ext == "gif") {
            bool damaged = false;
            engine::Image *image = engine::EngineImageCache()->Acquire(wide, 0, false, &damaged);
            if (!image) return damaged ? "image damaged" : "image does not load";
            engine::EngineImageCache()->Release(image);
        } else if (ext == "fnt") {
            const size_t slash = lower.rfind('/');
            if (lower.rfind("fonts/", 0) != 0 || slash != 5) return "a font outside fonts\\";
            engine::Font font;
            if (font.Load(wide.substr(6, wide.size() - 10), false) != 1) return "font has characters without glyphs";
        } else if (ext == "y3d") {
            if (lower.rfind("models/", 0) != 0) return "a model outside models\\";
            std::unique_ptr<render3d::Y3DMesh> mesh;
            if (render3d::ReadModelFile(name.substr(7), mesh, render3d::Materials()) != 0) return "model does not load";
        } else if (ext == "y3da") {
            world::AnimatedModelSet set;
            if (!set.Load(wide)) return "model set does not load";
        } else if (ext == "wav") {
            if (!kit_) {
                kit_ = platform::CreateSoundKit();
                if (!kit_->Init(22050, 4)) return "no sound output to load with";
            }
            platform::SoundSample *sample = kit_->LoadSample(data.data(), data.size());
            if (!sample) return "not a WAV the sound kit plays";
            kit_->FreeSample(sample);
        } else if (ext == "xm") {
            platform::SongPlayer player;
            if (!player.Load(data.data(), data.size())) return "song does not load";
        } else if (ext == "nbc") {
            std::string text, error;
            if (!tools::DisassembleScript(std::vector<uint8_t>(data.data(), data.data() + data.size()), text, error))
                return "compiled script refused: " + error;
        } else if (lower == "gfx/efx/tunnelarrays.dat") {
            render3d::TunnelArrays tables;
            if (!render3d::TunnelArraysFromFile({data.data(), data.size()}, tables)) return "tunnel tables refused";
        } else if (ext == "def" || ext == "ini") {
            engine::DefFile def;
            if (def.Load(*engine::EngineFileManager(), wide) != 1) return "definition does not load";
        }
        return "";
    }

    testing_files::ProgramFolderScope folder_;
    std::unique_ptr<platform::SoundKit> kit_;
};

TEST_F(DataSetTest, EveryNamedFileIsThereAndLoads) {
    std::map<std::string, std::set<std::string>> refs;  // name as written -> who names it
    const fs::path source = MORVANE_SOURCE_DIR;
    for (const auto &entry : fs::recursive_directory_iterator(source / "src")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string text = ReadWhole(entry.path());
        for (const std::string &n : QuotedFileNames(text)) refs[n].insert(fs::relative(entry.path(), source).string());
        for (const std::string &n : FontNames(text, true)) refs[n].insert(fs::relative(entry.path(), source).string());
    }
    // The data set's own text files, and the mission-script sources it compiles.
    std::vector<std::string> entries = ZipEntries(folder_.Root() / "data.zip");
    ASSERT_GT(entries.size(), 100u);
    for (const std::string &e : entries) {
        const std::string ext = Lower(e.substr(e.rfind('.') + 1));
        if (ext != "def" && ext != "ini" && ext != "txt") continue;
        engine::FileData data;
        ASSERT_TRUE(Load(e, data)) << e;
        for (const std::string &n : DataFileNames(data.text())) refs[n].insert(e);
        for (const std::string &n : FontNames(data.text(), false)) refs[n].insert(e);
    }
    for (const auto &entry : fs::recursive_directory_iterator(source / "data")) {
        if (entry.path().extension() != ".msc") continue;
        for (const std::string &n : QuotedFileNames(ReadWhole(entry.path())))
            refs[n].insert(fs::relative(entry.path(), source).string());
    }
    ASSERT_GT(refs.size(), 100u);

    std::map<std::string, std::string> failures;  // name -> why, with who names it
    std::set<std::string> checked;
    for (const auto &[ref, by] : refs) {
        if (NOT_DATA.count(Lower(ref))) continue;
        std::string why;
        const std::string found = Resolve(ref);
        if (found.empty()) why = "missing";
        else if (checked.insert(Lower(found)).second) why = LoadFailure(found);
        if (why.empty()) continue;
        std::string who;
        for (const std::string &b : by) who += " " + b;
        failures[ref] = why + " (named by" + who + ")";
    }
    std::string report;
    for (const auto &[name, why] : failures) report += "  " + name + ": " + why + "\n";
    EXPECT_TRUE(failures.empty()) << failures.size() << " named files are missing or do not load:\n" << report;
    EXPECT_GT(checked.size(), 150u);
}

}  // namespace
