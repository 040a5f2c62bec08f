/*
 * Assembles the text form of a script module into the bytes of a file that starts with "NuBC".
 * AssembleScript runs one Assembler over the text; a Lexer splits each line, directives collect
 * names, variable counts and functions, and instructions append bytes to the open function. Jump
 * and call operands that go by name are left as placeholders, since their targets may come later,
 * and are patched after the last line. Only then are the header, the function records and the code
 * blocks laid out. Source errors travel as one exception type that AssembleScript turns into a
 * message.
 */
#include "lib/scriptassembler.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>

#include "script/module.h"
#include "script/opcodes.h"
#include "script/scriptvalue.h"
#include "script/varblock.h"

namespace tools {

using namespace script;

namespace {

// A type of its own lets AssembleScript catch errors in the source text while other exceptions,
// such as running out of memory, pass through to its caller.
struct AsmError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being noreturn, it may end a function that has to return a value, as in Escape and ParseType.
[[noreturn]] void Fail(const std::string &what) { throw AsmError(what); }

// The position in this array is the type code, so the order must match the TYPE_ constants:
// "string" at position 2 is assembled as code 2.
const char *const TYPE_NAMES[TYPE_COUNT] = {"int", "float", "string", "date", "char", "void", "any", "binary", "resource"};

// --- tokens of one line ---

struct Token {
    enum Kind { WORD, NUMBER, STRING, CHAR, PUNCT, END } kind = END;
    // Strings are held without quotes and with their escapes resolved. Numbers keep their source
    // spelling, because the operand decides whether they are read as integer or double.
    std::string text;
};

// Splits one line into tokens with a lookahead of one: tok_ is the token not yet consumed, and
// pos_ already stands behind it. The line is only viewed, so its text must outlive the lexer.
class Lexer {
public:
    explicit Lexer(std::string_view line) : s_(line) { Advance(); }

    const Token &Peek() const { return tok_; }
    Token Next() {
        Token t = tok_;
        Advance();
        return t;
    }
    bool AtEnd() const { return tok_.kind == Token::END; }
    bool TakePunct(char c) {
        if (tok_.kind == Token::PUNCT && tok_.text[0] == c) {
            Advance();
            return true;
        }
        return false;
    }
    void ExpectPunct(char c) {
        if (!TakePunct(c)) Fail(std::string("expected '") + c + "'");
    }
    std::string Word() {
        if (tok_.kind != Token::WORD) Fail("expected a name");
        return Next().text;
    }
    std::string String() {
        if (tok_.kind != Token::STRING) Fail("expected a string");
        return Next().text;
    }
    void ExpectEnd() {
        if (!AtEnd()) Fail("unexpected '" + tok_.text + "'");
    }

private:
    static bool IsWordChar(char c) {
        // The extra characters let ".locals", "@g.int.5" and "#9" come through as single words.
        // The cast is needed because isalnum is undefined for negative char values.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '@' || c == '#' || c == '$';
    }

    int Escape() {
        if (pos_ >= s_.size()) Fail("unfinished escape");
        const char e = s_[pos_++];
        switch (e) {
        case 'n': return '\n';
        case 't': return '\t';
        case 'r': return '\r';
        case '0': return 0;
        case '\\': return '\\';
        case '"': return '"';
        case '\'': return '\'';
        case 'x': {
            if (pos_ + 2 > s_.size()) Fail("bad \\x escape");
            int v = 0;
            const auto r = std::from_chars(s_.data() + pos_, s_.data() + pos_ + 2, v, 16);
            if (r.ptr != s_.data() + pos_ + 2) Fail("bad \\x escape");
            pos_ += 2;
            return v;
        }
        default: Fail(std::string("unknown escape \\") + e);
        }
    }

    void Advance() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        tok_ = Token();
        // A semicolon starts a comment only where a token could begin, so one inside a string is
        // kept. pos_ does not move, hence further calls keep yielding END.
        if (pos_ >= s_.size() || s_[pos_] == ';') return;
        const char c = s_[pos_];
        if (c == '"') {
            ++pos_;
            std::string out;
            for (;;) {
                if (pos_ >= s_.size()) Fail("unterminated string");
                const char d = s_[pos_++];
                if (d == '"') break;
                out += d == '\\' ? static_cast<char>(Escape()) : d;
            }
            tok_ = {Token::STRING, out};
        } else if (c == '\'') {
            ++pos_;
            if (pos_ >= s_.size()) Fail("bad character");
            int v = static_cast<unsigned char>(s_[pos_++]);
            if (v == '\\') v = Escape();
            if (pos_ >= s_.size() || s_[pos_] != '\'') Fail("bad character");
            ++pos_;
            // The character is stored as signed decimal text, so 'A' becomes "65" and '\xFF'
            // becomes "-1", and ParseInteger can take it in place of a number.
            tok_ = {Token::CHAR, std::to_string(static_cast<int8_t>(v))};
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+') {
            const size_t start = pos_++;
            // A sign continues the number only directly after e or E, which makes "1e-5" one token
            // but splits "3-2" into "3" and "-2". Letters are accepted here for hex digits and
            // exponents; the parsers reject the wrong ones.
            while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.' ||
                                          ((s_[pos_] == '-' || s_[pos_] == '+') &&
                                           (s_[pos_ - 1] == 'e' || s_[pos_ - 1] == 'E'))))
                ++pos_;
            tok_ = {Token::NUMBER, std::string(s_.substr(start, pos_ - start))};
        } else if (IsWordChar(c)) {
            const size_t start = pos_;
            while (pos_ < s_.size() && IsWordChar(s_[pos_])) ++pos_;
            tok_ = {Token::WORD, std::string(s_.substr(start, pos_ - start))};
        } else {
            ++pos_;
            tok_ = {Token::PUNCT, std::string(1, c)};
        }
    }

    std::string_view s_;
    size_t pos_ = 0;
    Token tok_;
};

int64_t ParseInteger(const Token &t, int64_t lo, int64_t hi) {
    if (t.kind == Token::CHAR) return std::stoll(t.text);
    if (t.kind != Token::NUMBER) Fail("expected a number");
    std::string s = t.text;
    bool negative = false;
    // The sign is taken off first so that it can stand before a hex prefix: "-0x10" gives -16.
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.erase(0, 1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.erase(0, 2);
    }
    uint64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, base);
    // from_chars stops at the first character that does not fit, so anything left over, as in
    // "12ab", makes the token an error.
    if (s.empty() || r.ptr != s.data() + s.size()) Fail("bad number '" + t.text + "'");
    const int64_t value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    if (value < lo || value > hi) Fail("number out of range: " + t.text);
    return value;
}

double ParseDouble(const Token &t) {
    // Unsigned "nan" and "inf" reach this point as words because they begin with a letter. With a
    // sign they are NUMBER tokens, and from_chars understands those spellings itself.
    if (t.kind == Token::WORD && (t.text == "nan" || t.text == "inf")) return t.text == "nan" ? NAN : INFINITY;
    if (t.kind != Token::NUMBER) Fail("expected a number");
    const std::string &s = t.text;
    // from_chars accepts a leading minus but no plus, so the plus is skipped.
    const char *begin = s.data() + (s[0] == '+' ? 1 : 0);
    double v = 0;
    const auto r = std::from_chars(begin, s.data() + s.size(), v);
    if (r.ptr != s.data() + s.size()) Fail("bad number '" + s + "'");
    return v;
}

int ParseType(const std::string &word) {
    for (int k = 0; k < TYPE_COUNT; ++k)
        if (word == TYPE_NAMES[k]) return k;
    // "#" and a number from 0 to 255 stands for a type code directly, so codes without a name can
    // be written too. TypeName prints such codes in the same form.
    if (word.size() > 1 && word[0] == '#') {
        int v = -1;
        const auto r = std::from_chars(word.data() + 1, word.data() + word.size(), v);
        if (r.ptr == word.data() + word.size() && v >= 0 && v <= 255) return v;
    }
    Fail("unknown type '" + word + "'");
}

// --- what a module declares ---

struct Variable {
    int type;
    // Index of the first element among the variables of its type; an array occupies count indexes
    // in a row.
    int index;
    int count;
};

// A two-byte operand waiting for its target. ResolveCalls looks name up among the function's
// labels or among all functions, depending on kind, and uses line to report a name it cannot find.
struct Fixup {
    enum Kind { JUMP, JUMP_FORWARD, FUNCTION } kind;
    size_t at;      // where the operand goes
    size_t origin;  // the offset the jump counts from
    std::string name;
    int line;
};

// One native or scripted function as collected so far. Labels and fixups are offsets from the
// start of its own code, so the finished block can be placed anywhere in the file unchanged.
// Natives go through the same structure but keep code empty.
struct Function {
    std::string name;
    int8_t kind = 0;
    uint8_t returnType = TYPE_VOID;
    std::vector<uint8_t> params;
    std::map<std::string, Variable> names;
    VarCounts locals;
    bool explicitLocals = false;
    std::vector<uint8_t> code;
    std::map<std::string, size_t> labels;
    std::vector<Fixup> fixups;
    int line = 0;
};

// Takes the source in order and uses fn_ to tell whether a line belongs to a function body or to
// the module level. The collected names, counts and functions are not reset, so each instance
// serves a single Run.
class Assembler {
public:
    explicit Assembler(const AssemblerOptions &options) : options_(options) {}

    std::vector<uint8_t> Run(std::string_view text) {
        size_t pos = 0;
        // The comparison includes the end of the text, so a last line without a newline is
        // processed, and so is the empty line after a final newline.
        while (pos <= text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            ++line_;
            Line(text.substr(pos, end - pos));
            pos = end + 1;
        }
        if (fn_) Fail("function " + fn_->name + " has no 'end'");
        line_ = 0;
        // This has to wait until all functions are known, because a call may name one defined
        // further down.
        for (Function &f : functions_) ResolveCalls(f);
        return Write();
    }

    int LineNumber() const { return line_; }

private:
    void Line(std::string_view line) {
        Lexer in(line);
        if (in.AtEnd()) return;
        if (in.Peek().kind != Token::WORD) Fail("expected a directive or an instruction");
        const std::string word = in.Word();
        if (fn_) {
            if (word == "end") {
                in.ExpectEnd();
                if (fn_->explicitLocals) {
                    VarCounts used;
                    // An explicit .locals replaces the counts that the parameters had set, so the
                    // parameters are counted again per slot: two int parameters under ".locals int
                    // 1" are an error.
                    for (uint8_t t : fn_->params)
                        if (VarSlotOf(t) != SLOT_NONE && ++used[VarSlotOf(t)] > fn_->locals[VarSlotOf(t)])
                            Fail("the .locals of " + fn_->name + " leave no room for its parameters");
                }
                fn_ = nullptr;
            } else if (word == "local") {
                Declare(in, fn_->names, fn_->locals);
            } else if (word == ".locals") {
                Counts(in, fn_->locals);
                fn_->explicitLocals = true;
            } else if (in.TakePunct(':')) {
                if (fn_->labels.count(word)) Fail("label " + word + " defined twice");
                // The label is the offset of whatever is emitted next, and several labels may
                // share one offset.
                fn_->labels[word] = fn_->code.size();
                if (!in.AtEnd()) Fail("a label stands alone on its line");
            } else {
                Instruction(word, in);
                in.ExpectEnd();
            }
            return;
        }
        if (word == "module") {
            module_ = in.String();
            // The name goes into a 24-byte field, and the limit leaves room for a closing zero
            // byte. Import names have 19 characters in a field of 20 for the same reason.
            if (module_.size() > CModule::MAX_NAME) Fail("module name longer than 23 characters");
        } else if (word == "import") {
            imports_.push_back(in.String());
            if (imports_.back().size() > 19) Fail("import file name longer than 19 characters");
        } else if (word == "global") {
            Declare(in, globalNames_, globals_);
        } else if (word == ".globals") {
            Counts(in, globals_);
        } else if (word == "native" || word == "function") {
            Header(word == "native", in);
        } else {
            Fail("unknown directive '" + word + "'");
        }
        in.ExpectEnd();
    }

    // "<type> <name>[count]"
    void Declare(Lexer &in, std::map<std::string, Variable> &names, VarCounts &counts) {
        const int type = ParseType(in.Word());
        const VarSlot slot = VarSlotOf(type);
        if (slot == SLOT_NONE) Fail("no variables of type " + TypeName(type));
        const std::string name = in.Word();
        int count = 1;
        if (in.TakePunct('[')) {
            count = static_cast<int>(ParseInteger(in.Next(), 1, 65535));
            in.ExpectPunct(']');
        }
        if (names.count(name)) Fail("variable " + name + " declared twice");
        if (counts[slot] + count > 65535) Fail("too many variables of type " + TypeName(type));
        // The count before the addition is the index of the first element: "int a", "int b[3]" and
        // "int c" in a row get indexes 0, 1 and 4 and leave the count at 5.
        names[name] = {type, counts[slot], count};
        counts[slot] += count;
    }

    // "<type> <count>, ..." sets counts outright.
    void Counts(Lexer &in, VarCounts &counts) {
        // Clearing first means that types missing from the list end up at zero. In a function body
        // this also drops the places its parameters had taken.
        counts = VarCounts();
        while (!in.AtEnd()) {
            const int type = ParseType(in.Word());
            const VarSlot slot = VarSlotOf(type);
            if (slot == SLOT_NONE) Fail("no variables of type " + TypeName(type));
            counts[slot] = static_cast<int32_t>(ParseInteger(in.Next(), 0, 65535));
            if (!in.TakePunct(',')) break;
        }
    }

    // "native|function <type> Name(<type> [name], ...)"
    void Header(bool native, Lexer &in) {
        Function f;
        f.line = line_;
        f.kind = native ? FunctionDef::KIND_NATIVE : 0;
        f.returnType = static_cast<uint8_t>(ParseType(in.Word()));
        f.name = in.Word();
        if (f.name.size() > FunctionDef::MAX_NAME) Fail("function name longer than 31 characters");
        in.ExpectPunct('(');
        // Parameters take the first locals of their types, in order.
        VarCounts used;
        if (!in.TakePunct(')')) {
            for (;;) {
                const int type = ParseType(in.Word());
                f.params.push_back(static_cast<uint8_t>(type));
                const VarSlot slot = VarSlotOf(type);
                // Each type is numbered separately: (int a, string s, int b) gives a int 0, s
                // string 0 and b int 1. A type without a variable slot uses up no index.
                const int index = slot == SLOT_NONE ? 0 : used[slot]++;
                if (in.Peek().kind == Token::WORD) {
                    const std::string name = in.Word();
                    if (native) Fail("native parameters have no names");
                    if (slot == SLOT_NONE) Fail("a parameter of type " + TypeName(type) + " has no variable");
                    if (f.names.count(name)) Fail("parameter " + name + " declared twice");
                    f.names[name] = {type, index, 1};
                }
                if (in.TakePunct(')')) break;
                in.ExpectPunct(',');
            }
        }
        // Starting the locals at the parameter counts makes later "local" lines continue behind
        // the parameters.
        f.locals = used;
        if (f.params.size() > 65535) Fail("too many parameters");
        if (native) CheckNative(f);
        functions_.push_back(std::move(f));
        // The pointer into the vector stays valid while the body is read, because Line accepts no
        // further "function" or "native" until "end" has cleared fn_.
        if (!native) fn_ = &functions_.back();
    }

    void CheckNative(const Function &f) {
        // The check is optional: without a lookup function, natives are accepted as the source
        // declares them.
        if (!options_.natives) return;
        const world::ApiSignature *s = options_.natives(f.name);
        if (!s) Fail("no native named " + f.name + " in the API");
        const std::span<const uint8_t> params = s->Params();
        // The form of std::equal with both ends also compares the lengths, so a missing or extra
        // parameter counts as a mismatch.
        if (!std::equal(params.begin(), params.end(), f.params.begin(), f.params.end()) || s->returnType != f.returnType)
            Fail("native " + f.name + " does not match its API signature");
    }

    // --- instructions ---

    void Emit(uint8_t b) { fn_->code.push_back(b); }
    // Multi-byte values are written low byte first: 0x1234 becomes 34 12.
    void Emit16(uint32_t v) {
        Emit(static_cast<uint8_t>(v));
        Emit(static_cast<uint8_t>(v >> 8));
    }
    void Emit32(uint32_t v) {
        Emit16(v & 0xFFFF);
        Emit16(v >> 16);
    }
    void EmitDouble(double d) {
        // memcpy takes over the exact bit pattern, so 1.0 is written as 00 00 00 00 00 00 F0 3F on
        // hosts that use IEEE doubles.
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        Emit32(static_cast<uint32_t>(bits));
        Emit32(static_cast<uint32_t>(bits >> 32));
    }

    // A variable: a declared name with an optional [element], or "@g.int.5", "@l.string.0",
    // "@0x85.3" (var byte and index).
    void EmitVar(Lexer &in) {
        const std::string word = in.Word();
        uint8_t var;
        int index;
        if (word[0] == '@') {
            // The last dot separates the index, since the part before it may contain a dot of its
            // own: "@g.int.5" splits into "g.int" and 5.
            const size_t dot = word.rfind('.');
            if (dot == std::string::npos || dot < 2) Fail("bad variable '" + word + "'");
            index = static_cast<int>(ParseInteger({Token::NUMBER, word.substr(dot + 1)}, 0, 65535));
            const std::string head = word.substr(1, dot - 1);
            const size_t mid = head.find('.');
            if (mid == std::string::npos) {
                // The raw form can express any var byte, including those whose top two bits differ
                // from the 0 and 1 that "g" and "l" stand for.
                var = static_cast<uint8_t>(ParseInteger({Token::NUMBER, head}, 0, 255));
            } else {
                const std::string block = head.substr(0, mid);
                const int type = ParseType(head.substr(mid + 1));
                if (type > 63) Fail("bad variable type");
                int bits;
                if (block == "g") bits = 0;
                else if (block == "l") bits = 1;
                else Fail("bad variable block '" + block + "'");
                // The block goes into the top two bits and the type into the lower six, which is
                // why types above 63 are refused. "@l.string.0" gives (1 << 6) | 2 = 66.
                var = static_cast<uint8_t>((bits << 6) | type);
            }
        } else {
            const Variable *v = nullptr;
            bool local = false;
            // Locals and parameters are searched first and so hide globals of the same name.
            // Globals must be declared above the function that uses them, because this lookup
            // happens at once and leaves no fixup.
            if (auto it = fn_->names.find(word); it != fn_->names.end()) {
                v = &it->second;
                local = true;
            } else if (auto g = globalNames_.find(word); g != globalNames_.end()) {
                v = &g->second;
            }
            if (!v) Fail("unknown variable '" + word + "'");
            int element = 0;
            if (in.TakePunct('[')) {
                element = static_cast<int>(ParseInteger(in.Next(), 0, 65535));
                in.ExpectPunct(']');
                if (element >= v->count) Fail("element beyond " + word);
            }
            var = static_cast<uint8_t>((local ? VAR_LOCAL : 0) | v->type);
            // Elements lie one after another: with index 4 and count 3, element 2 is variable 6
            // and element 3 is refused above. A name without brackets means element 0.
            index = v->index + element;
        }
        Emit(var);
        Emit16(static_cast<uint32_t>(index));
    }

    void EmitJump(Lexer &in, bool forwardOnly) {
        const size_t at = fn_->code.size();
        fn_->fixups.push_back({forwardOnly ? Fixup::JUMP_FORWARD : Fixup::JUMP, at, at, in.Word(), line_});
        // The two placeholder bytes hold the operand's place, so the offsets of labels that follow
        // are already final and patching never moves code.
        Emit16(0);
    }

    void EmitFunction(Lexer &in) {
        const size_t at = fn_->code.size();
        // A number is written as it stands, with no check that such a function exists. The range
        // covers signed and unsigned spellings, so -1 and 65535 give the same bytes.
        if (in.Peek().kind == Token::NUMBER) {
            Emit16(static_cast<uint32_t>(ParseInteger(in.Next(), -32768, 65535)));
            return;
        }
        fn_->fixups.push_back({Fixup::FUNCTION, at, at, in.Word(), line_});
        Emit16(0);
    }

    void EmitOperands(const InstructionForm &form, Lexer &in) {
        switch (form.operands) {
        case Operands::NONE: break;
        // Signed and unsigned spellings are both allowed: -1 and 255 give the byte 0xFF. The
        // 32-bit operands follow the same rule.
        case Operands::I8: Emit(static_cast<uint8_t>(ParseInteger(in.Next(), -128, 255))); break;
        case Operands::U8: Emit(static_cast<uint8_t>(ParseInteger(in.Next(), 0, 255))); break;
        case Operands::I32:
        case Operands::U32: Emit32(static_cast<uint32_t>(ParseInteger(in.Next(), INT32_MIN, UINT32_MAX))); break;
        case Operands::F64: EmitDouble(ParseDouble(in.Next())); break;
        case Operands::TYPE: Emit(static_cast<uint8_t>(ParseType(in.Word()))); break;
        case Operands::STRING: {
            const std::string s = in.String();
            // The constant ends at its zero byte, so a zero inside would cut it short and the rest
            // would be read as instructions.
            if (s.find('\0') != std::string::npos) Fail("a string constant holds no zero byte");
            if (s.size() > MAX_STRING_CONSTANT) Fail("string constant too long");
            for (char c : s) Emit(static_cast<uint8_t>(c));
            Emit(0);
            break;
        }
        case Operands::VAR: EmitVar(in); break;
        case Operands::JUMP: EmitJump(in, false); break;
        case Operands::JUMP_FORWARD: EmitJump(in, true); break;
        case Operands::FUNCTION_I16:
        case Operands::FUNCTION_U16: EmitFunction(in); break;
        case Operands::FUNCREF: {
            EmitFunction(in);
            int selector = 0;
            // The selector is optional and is written as 0 when the source leaves it out, so the
            // operand always takes four bytes.
            if (in.TakePunct(',')) selector = static_cast<int>(ParseInteger(in.Next(), -32768, 32767));
            Emit16(static_cast<uint32_t>(selector));
            break;
        }
        }
    }

    void Instruction(const std::string &op, Lexer &in) {
        if (op == "illegal") {
            const uint8_t b = static_cast<uint8_t>(ParseInteger(in.Next(), 0, 255));
            // This directive writes a bare byte with no operands; bytes that begin an instruction
            // have to be written by their mnemonic.
            if (IsKnownOpcode(b)) Fail("illegal takes a byte that is no instruction");
            Emit(b);
            return;
        }
        const InstructionForm *form = FindForm(op);
        if (!form) Fail("unknown instruction '" + op + "'");
        const size_t start = fn_->code.size();
        Emit(form->opcode);
        // Form bytes follow the opcode and tell apart instructions that share it. Where any value
        // is allowed, 0 is written.
        for (size_t b = 0; b < form->formBytes; ++b)
            Emit(form->form[b] == ANY_BYTE ? 0 : static_cast<uint8_t>(form->form[b]));
        EmitOperands(*form, in);
        // An operand can make the bytes another form of the opcode ("tnop 98" is a spawn).
        const InstructionForm *decoded = DecodeForm(fn_->code.data(), fn_->code.size(), start);
        if (decoded != form) Fail(op + ": that operand makes it " + decoded->mnemonic);
    }

    void ResolveCalls(Function &f) {
        for (const Fixup &x : f.fixups) {
            // Moving line_ back to the line of the operand makes an error here point to the jump
            // or call rather than to the end of the text.
            line_ = x.line;
            uint32_t value;
            if (x.kind == Fixup::FUNCTION) {
                int index = -1;
                for (size_t k = 0; k < functions_.size(); ++k)
                    if (functions_[k].name == x.name) {
                        index = static_cast<int>(k);
                        break;
                    }
                if (index < 0) Fail("unknown function '" + x.name + "'");
                // The value is the position in functions_, natives included, the same number that
                // Write puts into the function's record. Of several functions with one name, the
                // first is used.
                value = static_cast<uint32_t>(index);
            } else {
                auto it = f.labels.find(x.name);
                if (it == f.labels.end()) Fail("unknown label '" + x.name + "'");
                // The distance counts from the operand, not from the opcode: an operand at 11 with
                // its label at 20 stores 9, and one at 30 with its label at 10 stores -20, the
                // bytes EC FF.
                const long delta = static_cast<long>(it->second) - static_cast<long>(x.origin);
                // A forward jump holds an unsigned distance up to 65535, while the plain jump is
                // signed and reaches about half as far in either direction.
                if (x.kind == Fixup::JUMP_FORWARD && (delta < 0 || delta > 65535)) Fail("jf jumps forward only");
                if (x.kind == Fixup::JUMP && (delta < -32768 || delta > 32767)) Fail("jump too far");
                // A label after the last instruction equals the code size, and a jump there would
                // leave the function's code.
                if (it->second >= f.code.size()) Fail("label '" + x.name + "' marks no instruction");
                value = static_cast<uint32_t>(delta);
            }
            f.code[x.at] = static_cast<uint8_t>(value);
            f.code[x.at + 1] = static_cast<uint8_t>(value >> 8);
        }
    }

    // --- the file ---

    static void Put16(std::vector<uint8_t> &out, uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    static void Put32(std::vector<uint8_t> &out, uint32_t v) {
        Put16(out, v & 0xFFFF);
        Put16(out, v >> 16);
    }
    static void PutField(std::vector<uint8_t> &out, const std::string &text, size_t field) {
        for (size_t k = 0; k < field; ++k) out.push_back(k < text.size() ? static_cast<uint8_t>(text[k]) : 0);
    }
    static void PutVarTable(std::vector<uint8_t> &out, const VarCounts &counts) {
        static const int typeOrder[] = {TYPE_INT, TYPE_FLOAT, TYPE_STRING, TYPE_DATE, TYPE_CHAR, TYPE_BINARY, TYPE_RESOURCE};
        for (int type : typeOrder) {
            const int32_t n = counts[VarSlotOf(type)];
            // Types without variables are left out, and 0xFF ends the list, so an empty table is
            // that single byte.
            if (n == 0) continue;
            out.push_back(static_cast<uint8_t>(type));
            Put16(out, static_cast<uint32_t>(n));
        }
        out.push_back(0xFF);
    }

    std::vector<uint8_t> Write() {
        if (functions_.size() > 65535) Fail("too many functions");
        std::vector<uint8_t> header;
        PutField(header, module_, 24);
        Put16(header, static_cast<uint32_t>(imports_.size()));
        for (size_t k = 0; k < imports_.size(); ++k) {
            Put16(header, static_cast<uint32_t>(k + 1));
            PutField(header, imports_[k], 20);
        }
        Put16(header, 0);  // ipc
        Put16(header, 0);  // rpc
        PutVarTable(header, globals_);
        Put16(header, static_cast<uint32_t>(functions_.size()));

        // Records first (their sizes do not depend on the code offsets), then the code blocks.
        std::vector<size_t> offsetFields(functions_.size());
        for (size_t k = 0; k < functions_.size(); ++k) {
            const Function &f = functions_[k];
            Put16(header, static_cast<uint32_t>(k));
            header.push_back(static_cast<uint8_t>(f.name.size()));
            header.insert(header.end(), f.name.begin(), f.name.end());
            header.push_back(static_cast<uint8_t>(f.kind));
            // Remembers where this record's offset and length fields lie within the header, since
            // their values are known only once the code blocks are written. Natives keep both as
            // zero.
            offsetFields[k] = header.size();
            Put32(header, 0);
            Put32(header, 0);
            header.push_back(f.returnType);
            Put16(header, static_cast<uint32_t>(f.params.size()));
            header.insert(header.end(), f.params.begin(), f.params.end());
        }
        std::vector<uint8_t> out = {'N', 'u', 'B', 'C', 0, 0, 0x04, 0x02};
        // The 12 covers the eight bytes above and this field itself, so the value is also the
        // offset of the first code block.
        Put32(out, static_cast<uint32_t>(12 + header.size()));
        const size_t headerStart = out.size();
        out.insert(out.end(), header.begin(), header.end());
        for (size_t k = 0; k < functions_.size(); ++k) {
            const Function &f = functions_[k];
            if (f.kind == FunctionDef::KIND_NATIVE) continue;
            const size_t offset = out.size();
            Put16(out, 0);  // two bytes the loader skips
            PutVarTable(out, f.locals);
            Put32(out, static_cast<uint32_t>(f.code.size()));
            out.insert(out.end(), f.code.begin(), f.code.end());
            // The length covers the variable table, the code size field and the code, but not the
            // two leading bytes, although offset points at those.
            const size_t length = out.size() - offset - 2;
            // The pointer is taken anew for each function and only after the inserts, because
            // growing the vector may move its storage.
            uint8_t *field = out.data() + headerStart + offsetFields[k];
            for (int b = 0; b < 4; ++b) {
                field[b] = static_cast<uint8_t>(offset >> (8 * b));
                field[4 + b] = static_cast<uint8_t>(length >> (8 * b));
            }
        }
        return out;
    }

    // Held by reference, so the options must live as long as the assembler.
    const AssemblerOptions &options_;
    int line_ = 0;
    std::string module_;
    std::vector<std::string> imports_;
    VarCounts globals_;
    std::map<std::string, Variable> globalNames_;
    std::vector<Function> functions_;
    // The function whose body is being read, or null at module level. It points into functions_.
    Function *fn_ = nullptr;
};

}  // namespace

std::string TypeName(int type) {
    if (type >= 0 && type < TYPE_COUNT) return TYPE_NAMES[type];
    return "#" + std::to_string(type);
}

AssembledScript AssembleScript(std::string_view text, const AssemblerOptions &options) {
    AssembledScript result;
    // Created outside the try block so that the handler can still ask for the line it had reached.
    Assembler assembler(options);
    try {
        // Run returns a complete file or throws, so bytes never receives partial output.
        result.bytes = assembler.Run(text);
        result.ok = true;
    } catch (const AsmError &e) {
        result.error = assembler.LineNumber() > 0 ? "line " + std::to_string(assembler.LineNumber()) + ": " + e.what()
                                                  : e.what();
    }
    return result;
}

}  // namespace tools
