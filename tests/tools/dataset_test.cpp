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
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/textutil.h"
#include "engine/files/deffile.h"
#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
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
const char *const FILE_NAME_PATTERN =
    R"(^[A-Za-z0-9][A-Za-z0-9_\-]*([/\\][A-Za-z0-9_\-]+)*\.(spr|bmp|rl|gif|fnt|y3d|y3da|wav|xm|def|ini|txt|nbc|dat)$)";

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

// Every file name in double quotes in text. A literal with "\\\\" in it is code, its escapes
// undone; comments write a name with single backslashes as it stands.
std::vector<std::string> QuotedFileNames(const std::string &text) {
    static const std::regex quoted(R"re("((?:[^"\\\n]|\\.)*)")re");
    static const std::regex name(FILE_NAME_PATTERN, std::regex::icase);
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator(); ++it) {
        std::string s;
        const std::string raw = (*it)[1];
        if (raw.find("\\\\") == std::string::npos) s = raw;
        else
            for (size_t i = 0; i < raw.size(); ++i) s += raw[i] == '\\' && i + 1 < raw.size() ? raw[++i] : raw[i];
        if (std::regex_match(s, name)) out.push_back(s);
    }
    return out;
}

// Every file name in a data text file: quoted or a bare value between separators.
std::vector<std::string> DataFileNames(const std::string &text) {
    static const std::regex token(R"([A-Za-z0-9_\-/\\.]+)");
    static const std::regex name(FILE_NAME_PATTERN, std::regex::icase);
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), token); it != std::sregex_iterator(); ++it) {
        std::string s = (*it)[0];
        while (!s.empty() && s.back() == '.') s.pop_back();
        if (std::regex_match(s, name)) out.push_back(s);
    }
    return out;
}

// The fonts text names without folder or extension ("fonts\<name>.fnt"): the data's font keys
// (FONT=name in pages, HudFont = "name" in cockpits) and, in the sources, the font tables and
// the fonts the screens load by name.
std::vector<std::string> FontNames(const std::string &text, bool source) {
    static const std::regex dataKey(R"re((?:FONT|Font)\s*=\s*"?([A-Za-z0-9_]+))re");
    static const std::regex sourceCall(R"re((?:OptionalFont\(|u"FONT", u)"([A-Za-z0-9_]+)")re");
    static const std::regex sourceTable(R"re(FONT_NAMES\[[^\]]*\]\s*=\s*\{([^}]*)\})re");
    static const std::regex quotedWord(R"re("([A-Za-z0-9_]+)")re");
    std::vector<std::string> out;
    auto add = [&out](const std::string &name) { out.push_back("fonts\\" + name + ".fnt"); };
    const std::regex &key = source ? sourceCall : dataKey;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), key); it != std::sregex_iterator(); ++it) add((*it)[1]);
    if (source)
        for (auto t = std::sregex_iterator(text.begin(), text.end(), sourceTable); t != std::sregex_iterator(); ++t) {
            const std::string table = (*t)[1];
            for (auto it = std::sregex_iterator(table.begin(), table.end(), quotedWord); it != std::sregex_iterator(); ++it)
                add((*it)[1]);
        }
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
        auto files = std::make_unique<engine::FileManager>();
        auto images = std::make_unique<engine::ImageCache>(*files);
        auto defs = std::make_unique<engine::SpriteDefCache>(*files, *images);
        engine::SetEngineFileManager(std::move(files));
        engine::SetEngineImageCache(std::move(images));
        engine::SetEngineSpriteDefCache(std::move(defs));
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
