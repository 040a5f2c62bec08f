#include "engine/files/deffile.h"

#include <algorithm>

#include "engine/files/filemanager.h"
#include "engine/core/textutil.h"

namespace engine {

// ---- the store ----------------------------------------------------------------------------

namespace {

// Up to this many keys a record is searched key by key; beyond, through its index.
constexpr size_t KEYS_WITHOUT_INDEX = 16;

std::string LowerName(std::string_view name) {
    std::string lower(name);
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return lower;
}

}  // namespace

DefKey *DefOccurrence::GetKey(std::string_view key) const {
    if (!byName_.empty()) {
        const auto found = byName_.find(LowerName(key));
        return found == byName_.end() ? nullptr : found->second;
    }
    for (const auto &k : keys)
        if (StrEqualNoCase(k->name, key)) return k.get();
    return nullptr;
}

void DefOccurrence::IndexKey(DefKey *key) { byName_.emplace(LowerName(key->name), key); }  // the first stays

const DefValue *DefOccurrence::GetValue(std::string_view key, int index) const {
    const DefKey *k = GetKey(key);
    return k ? k->GetValue(index) : nullptr;
}

DefKey *DefOccurrence::AddKey(std::string_view key) {
    keys.push_back(std::make_unique<DefKey>(key));
    if (!byName_.empty()) {
        IndexKey(keys.back().get());
    } else if (keys.size() > KEYS_WITHOUT_INDEX) {
        for (const auto &k : keys) IndexKey(k.get());
    }
    return keys.back().get();
}

void DefOccurrence::SetValue(std::string_view key, const DefValue *value) {
    DefKey *k = GetKey(key);
    if (!k) k = AddKey(key);
    if (value) k->AddValue(*value);
}

DefOccurrence *DefSection::GetOccurrence(int number) const {
    // Occurrences are nearly always numbered in creation order: try that place first.
    if (number >= 0 && number < OccurrenceCount() && occurrences_[static_cast<size_t>(number)]->number == number)
        return occurrences_[static_cast<size_t>(number)].get();
    const auto found = byNumber_.find(number);
    return found == byNumber_.end() ? nullptr : found->second;
}

DefKey *DefSection::GetKey(int occurrence, std::string_view key) const {
    const DefOccurrence *o = GetOccurrence(occurrence);
    return o ? o->GetKey(key) : nullptr;
}

const DefValue *DefSection::GetValue(int occurrence, std::string_view key, int index) const {
    const DefKey *k = GetKey(occurrence, key);
    return k ? k->GetValue(index) : nullptr;
}

void DefSection::SetValue(int occurrence, std::string_view key, const DefValue *value) {
    DefOccurrence *o = GetOccurrence(occurrence);
    if (!o) {
        occurrences_.push_back(std::make_unique<DefOccurrence>(occurrence));
        o = occurrences_.back().get();
        byNumber_.emplace(occurrence, o);
    }
    o->SetValue(key, value);
}

uint32_t DefFile::Hash(std::string_view name) {
    uint32_t h = 0;
    for (char c : name) h = h * 13 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return h;
}

void DefFile::DefineConstant(std::string_view name, int value) {
    constants_.push_back({std::string(name), value, Hash(name)});
}

void DefFile::SetNameTable(DefNameEntry *table) {
    for (DefNameEntry *e = table; e && e->name; ++e)
        if (e->hash == DEF_NO_HASH) e->hash = Hash(e->name);
    nameTable_ = table;
}

int DefFile::LookupName(std::string_view name) const {
    const uint32_t h = Hash(name);
    for (const DefNameEntry *e = nameTable_; e && e->name; ++e)
        if (e->hash == h) return e->value;
    for (const Constant &c : constants_)
        if (c.hash == h) return c.value;
    return 0;
}

DefSection *DefFile::FindSection(const char *section) const {
    if (!section || !*section) return unnamedSection_;
    const auto found = namedSections_.find(LowerName(section));
    return found == namedSections_.end() ? nullptr : found->second;
}

DefKey *DefFile::FindKey(const char *section, int occurrence, std::string_view key) const {
    const DefSection *s = FindSection(section);
    return s ? s->GetKey(occurrence, key) : nullptr;
}

DefValue *DefFile::FindValue(const char *section, int occurrence, std::string_view key, int index) const {
    DefKey *k = FindKey(section, occurrence, key);
    return k ? k->GetValue(index) : nullptr;
}

bool DefFile::HasKey(std::string_view key, const char *section, int occurrence, int index) const {
    return FindValue(section, occurrence, key, index) != nullptr;
}

int32_t DefFile::GetInt(int32_t def, std::string_view key, const char *section, int occurrence, int index) const {
    const DefValue *v = FindValue(section, occurrence, key, index);
    return v ? v->AsInt(def) : def;
}

const char *DefFile::GetString(const char *def, std::string_view key, const char *section, int occurrence,
                               int index) const {
    const DefValue *v = FindValue(section, occurrence, key, index);
    return v ? v->AsString(def) : def;
}

const char16_t *DefFile::GetWString(const char16_t *def, std::string_view key, const char *section, int occurrence,
                                    int index) {
    DefValue *v = FindValue(section, occurrence, key, index);
    return v ? v->AsWString(def) : def;
}

void DefFile::SetValue(const char *section, int occurrence, std::string_view key, const DefValue *value) {
    DefSection *s = FindSection(section);
    if (!s) {
        const bool named = section && *section;
        sections_.push_back(std::make_unique<DefSection>(named ? section : "", named));
        s = sections_.back().get();
        if (named) namedSections_.emplace(LowerName(section), s);
        else unnamedSection_ = s;
    }
    s->SetValue(occurrence, key, value);
}

int DefFile::Load(std::u16string_view path) {
    FileManager *manager = EngineFileManager();
    if (!manager) {
        path_ = std::u16string(path);
        return 0;
    }
    return Load(*manager, path);
}

int DefFile::Load(FileManager &manager, std::u16string_view path) {
    path_ = std::u16string(path);
    FileData data;
    if (manager.LoadFile(path, data) != FILE_OK) return 0;
    Parse(std::string_view(data.text(), data.size()));
    return 1;
}

// ---- the parser ---------------------------------------------------------------------------

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// Reads hexadecimal digits as "%x" does (an optional "0x" of its own first); the low 32 bits
// are kept.
int32_t ScanHex(std::string_view run) {
    if (run.size() > 2 && run[0] == '0' && (run[1] == 'x' || run[1] == 'X') && IsHexDigit(run[2])) run.remove_prefix(2);
    uint32_t value = 0;
    for (char c : run) {
        if (!IsHexDigit(c)) break;
        value = value * 16 + static_cast<uint32_t>(HexDigit(c));
    }
    return static_cast<int32_t>(value);
}

// Reads a decimal as "%d" does: one optional '-', then digits; the low 32 bits are kept.
int32_t ScanDecimal(std::string_view run) {
    size_t i = 0;
    const bool negative = !run.empty() && run[0] == '-';
    if (negative) i = 1;
    uint32_t value = 0;
    for (; i < run.size() && IsDigit(run[i]); ++i) value = value * 10 + static_cast<uint32_t>(run[i] - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// The lines of a text: any run of CR and LF ends a line, so no line is empty.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool Next(std::string_view &line) {
        while (pos_ < text_.size() && IsLineEnd(text_[pos_])) ++pos_;
        if (pos_ >= text_.size()) return false;
        const size_t start = pos_;
        while (pos_ < text_.size() && !IsLineEnd(text_[pos_])) ++pos_;
        line = text_.substr(start, pos_ - start);
        return true;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace

class DefFile::Parser {
public:
    Parser(DefFile &file, std::string_view text) : file_(file), lines_(text) {}

    void Run() {
        std::string_view line;
        while (lines_.Next(line)) {
            if (line[0] == ';') continue;
            if (line[0] == '[') {
                const std::string_view rest = line.substr(1);
                section_ = std::string(rest.substr(0, rest.find(']')));
                continue;
            }
            const size_t eq = line.find('=');
            if (eq == std::string_view::npos) continue;
            std::string_view key = line.substr(0, eq);
            while (!key.empty() && IsBlank(key.back())) key.remove_suffix(1);
            KeyLine(key, line.substr(eq + 1));
        }
    }

private:
    // The lowest occurrence of the current section that does not yet hold value 0 of key.
    // Parsing only adds values, so that number never goes down: the search for a key starts
    // where its last one ended, which keeps long record tables linear.
    int OccurrenceFor(std::string_view key) {
        std::string slot = section_ + '\0' + std::string(key);
        for (char &c : slot)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        int &n = nextOccurrence_[slot];
        const DefSection *section = file_.FindSection(section_.c_str());
        if (!section) return n;
        for (;; ++n) {
            const DefOccurrence *o = section->GetOccurrence(n);
            if (!o || !o->GetValue(key, 0)) return n;
        }
    }

    void Store(int occurrence, std::string_view key, const DefValue *value) {
        file_.SetValue(section_.c_str(), occurrence, key, value);
    }

    void KeyLine(std::string_view key, std::string_view rest) {
        const int occurrence = OccurrenceFor(key);
        size_t pos = 0;
        for (int index = 0;; ++index) {
            while (pos < rest.size() && IsBlank(rest[pos])) ++pos;
            const char c = pos < rest.size() ? rest[pos] : '\0';
            DefValue value;
            value.index = static_cast<uint8_t>(index);  // past 256 values an index repeats and is dropped
            value.type = DEF_INT;
            bool endsList = false;
            if (c == '0' && pos + 1 < rest.size() && rest[pos + 1] == 'x') {
                value.integer = ScanHex(Run(rest, pos, [](char ch) { return IsHexDigit(ch) || ch == 'x'; }).substr(2));
            } else if (c == ';') {
                if (index == 0) Store(occurrence, key, nullptr);
                return;
            } else if (c == '#') {
                value.integer = ScanHex(Run(rest, pos, [](char ch) { return IsHexDigit(ch) || ch == '#'; }).substr(1));
            } else if (IsDigit(c) || c == '-') {
                value.integer = ScanDecimal(Run(rest, pos, [](char ch) { return IsDigit(ch) || ch == '-'; }));
            } else if (c == '\'') {
                // The character after the apostrophe; a line that ends first gives 0.
                value.integer = pos + 1 < rest.size() ? static_cast<signed char>(rest[pos + 1]) : 0;
                pos = std::min(pos + 3, rest.size());
            } else if (c == '_') {
                const std::string_view run =
                    Run(rest, pos, [](char ch) { return IsDigit(ch) || ch == '-' || ch == '.' || ch == '_'; });
                value.type = DEF_NUMBER;
                value.number = ParseFixed(run.substr(1)) / 65536.0;
            } else if (c == '{') {
                value.type = DEF_STRING;
                if (!BlockString(value.text, rest)) return;  // the text ended inside the block
                pos = 1;
            } else if (c == '"') {
                value.type = DEF_STRING;
                endsList = !QuotedString(rest, pos, value.text);
            } else if (IsLetter(c)) {
                value.integer = FlagExpression(rest, pos);
            }
            Store(occurrence, key, &value);
            if (endsList) return;
            const size_t comma = rest.find(',', pos);
            if (comma == std::string_view::npos) return;
            pos = comma + 1;
        }
    }

    template <typename Pred>
    static std::string_view Run(std::string_view rest, size_t &pos, Pred inRun) {
        const size_t start = pos;
        ++pos;  // the first character decided the kind and belongs to the run
        while (pos < rest.size() && inRun(rest[pos])) ++pos;
        return rest.substr(start, pos - start);
    }

    // Reads the lines after a '{' up to one that begins with '}': each line that begins with
    // '"' adds its text up to the next '"'. rest becomes the closing line. False at the end of
    // the text without a closing line.
    bool BlockString(std::string &text, std::string_view &rest) {
        std::string_view line;
        while (lines_.Next(line)) {
            if (line[0] == '}') {
                rest = line;
                return true;
            }
            if (line[0] == '"') {
                const std::string_view body = line.substr(1);
                text.append(body.substr(0, body.find('"')));
            }
        }
        return false;
    }

    // A quoted string from rest[pos]; pos moves past the closing quote. False when the line
    // ends before it (the string ends there, and so does the value list).
    static bool QuotedString(std::string_view rest, size_t &pos, std::string &text) {
        for (++pos; pos < rest.size(); ++pos) {
            const char c = rest[pos];
            if (c == '"') {
                ++pos;
                return true;
            }
            if (c == '\\' && pos + 1 < rest.size()) {
                const char next = rest[pos + 1];
                if (next == 'n' || next == '\\' || next == '"') {
                    text += next == 'n' ? '\n' : next;
                    ++pos;
                    continue;
                }
            }
            text += c;  // any other backslash stays
        }
        return false;
    }

    // Names joined by spaces, tabs and '|': the OR of their values.
    int32_t FlagExpression(std::string_view rest, size_t &pos) const {
        int32_t flags = 0;
        while (pos < rest.size()) {
            if (IsNameChar(rest[pos])) {
                const size_t start = pos;
                while (pos < rest.size() && IsNameChar(rest[pos])) ++pos;
                flags |= file_.LookupName(rest.substr(start, pos - start));
            } else if (IsBlank(rest[pos]) || rest[pos] == '|') {
                ++pos;
            } else {
                break;
            }
        }
        return flags;
    }

    DefFile &file_;
    LineReader lines_;
    std::string section_;  // "" is the unnamed section
    std::unordered_map<std::string, int> nextOccurrence_;  // by section and key, lower case
};

int DefFile::Parse(std::string_view text) {
    text = text.substr(0, text.find('\0'));  // stored text ends at its first zero byte
    Parser(*this, text).Run();
    return 1;
}

}  // namespace engine
