/*
 * Turns the source text of a mission script into bytecode in four steps. The lexer cuts the text
 * into tokens, the parser builds a tree of declarations, statements and expressions, the generator
 * checks names and types while it writes assembly text for a stack machine, and AssembleScript
 * turns that text into bytes. Each step works only on what the one before hands it. A mistake in
 * the source is thrown as a CompileError with its line, which CompileMissionScript turns into the
 * result's error text. CompileStagedMissionScripts runs this over a folder tree and puts compiled
 * files in the place of sources.
 */
#include "lib/missioncompiler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "game/api/apisignatures.h"
#include "lib/scriptassembler.h"
#include "script/scriptvalue.h"

namespace tools {

namespace {

// ---------------------------------------------------------------- types

// The compiler's static types. CHAR is what comparisons and string indexing leave; ANY is what
// a native that returns "any" leaves (its run-time type decides).
enum class Type { INT, FLOAT, STRING, RESOURCE, VOID, CHAR, ANY };

const char *TypeText(Type t) {
    switch (t) {
    case Type::INT: return "int";
    case Type::FLOAT: return "float";
    case Type::STRING: return "string";
    case Type::RESOURCE: return "resource";
    case Type::VOID: return "void";
    case Type::CHAR: return "char";
    case Type::ANY: return "any";
    }
    return "?";
}

// The static type of a declared value type (VOID for the types a script cannot declare).
Type TypeOfValue(uint8_t v) {
    switch (v) {
    case script::TYPE_INT: return Type::INT;
    case script::TYPE_FLOAT: return Type::FLOAT;
    case script::TYPE_STRING: return Type::STRING;
    case script::TYPE_RESOURCE: return Type::RESOURCE;
    case script::TYPE_CHAR: return Type::CHAR;
    case script::TYPE_ANY: return Type::ANY;
    // As a parameter type of a native, VOID accepts nothing but an ANY value, see Assignable.
    default: return Type::VOID;
    }
}

// ANY counts as numeric and as integral, since its real type is known only at run time. The checks
// built on these two therefore let it through and leave the rest to the machine.
bool IsNumeric(Type t) { return t == Type::INT || t == Type::FLOAT || t == Type::CHAR || t == Type::ANY; }
bool IsIntegral(Type t) { return t == Type::INT || t == Type::CHAR || t == Type::ANY; }

// ---------------------------------------------------------------- lexer

struct Token {
    // The text ends with exactly one END token, and the parser counts on finding it last.
    enum Kind { END, NAME, INT, FLOAT, STRING, PUNCT } kind = END;
    std::string text;  // the name, the punctuation, or the decoded string
    // 64 bits wide because the lexer lets 2147483648 through, which fits an int only once a minus
    // has been applied.
    int64_t i = 0;
    double f = 0;
    int line = 1;
};

// Carries the line apart from the message, so that the file name and line are put in front in one
// place, CompileMissionScript. Throwing it ends the whole compilation: there is no recovery and so
// one error per run.
struct CompileError : std::runtime_error {
    int line;
    CompileError(int l, const std::string &what) : std::runtime_error(what), line(l) {}
};

// Holds only a view of the source, which must outlive the lexer. The tokens copy their text, so
// they stay valid after it is gone.
class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}

    std::vector<Token> All() {
        std::vector<Token> out;
        for (;;) {
            out.push_back(Next());
            if (out.back().kind == Token::END) return out;
        }
    }

private:
    [[noreturn]] void Fail(const std::string &what) { throw CompileError(line_, what); }

    // Gives a zero character past the end, so the callers can look ahead without a range check:
    // zero is no digit, no name character and no punctuation.
    char At(size_t k) const { return pos_ + k < s_.size() ? s_[pos_ + k] : '\0'; }

    void SkipBlanks() {
        for (;;) {
            const char c = At(0);
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '/' && At(1) == '/') {
                while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
            } else if (c == '/' && At(1) == '*') {
                // The opening line is kept because line_ runs on inside the comment. An unclosed
                // comment is then reported where it starts, not at the end of the text.
                const int start = line_;
                // Both opening characters are skipped before the search, so the star of the
                // opening cannot serve as the star of the closing: a slash, a star and a slash do
                // not make a whole comment. Comments do not nest.
                pos_ += 2;
                while (pos_ < s_.size() && !(s_[pos_] == '*' && At(1) == '/')) {
                    if (s_[pos_] == '\n') ++line_;
                    ++pos_;
                }
                if (pos_ >= s_.size()) throw CompileError(start, "comment has no end");
                pos_ += 2;
            } else {
                return;
            }
        }
    }

    // Plain ASCII ranges, so a byte of an accented letter outside a string ends up as an
    // unexpected character.
    static bool NameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    static bool Digit(char c) { return c >= '0' && c <= '9'; }
    static int HexDigit(char c) {
        if (Digit(c)) return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    Token Next() {
        SkipBlanks();
        Token t;
        // Taken after the blanks are skipped, so the token gets the line it starts on. At the end
        // of the text the token is returned as it is, with the default kind END.
        t.line = line_;
        if (pos_ >= s_.size()) return t;
        const char c = s_[pos_];
        if (NameChar(c) && !Digit(c)) {
            t.kind = Token::NAME;
            while (NameChar(At(0))) t.text += s_[pos_++];
            return t;
        }
        if (Digit(c) || (c == '.' && Digit(At(1)))) return Number(t);
        if (c == '"') return String(t);
        // Pairs are tried before single characters; otherwise "<=" would come out as "<" and "=",
        // and the parser, which compares whole token texts, would never find the operator.
        static const char *const PAIRS[] = {"==", "!=", "<=", ">=", "&&", "||", "<<", ">>"};
        for (const char *p : PAIRS)
            if (c == p[0] && At(1) == p[1]) {
                t.kind = Token::PUNCT;
                t.text = p;
                pos_ += 2;
                return t;
            }
        // The dot is missing on purpose of the grammar: it is accepted only as part of a number,
        // which has been handled above.
        if (std::string_view("+-*/%&|^~!<>=(){}[],;").find(c) == std::string_view::npos)
            Fail(std::string("unexpected character '") + c + "'");
        t.kind = Token::PUNCT;
        t.text = std::string(1, c);
        ++pos_;
        return t;
    }

    Token Number(Token &t) {
        const size_t start = pos_;
        if (At(0) == '0' && (At(1) == 'x' || At(1) == 'X')) {
            pos_ += 2;
            uint64_t v = 0;
            int digits = 0;
            while (HexDigit(At(0)) >= 0) {
                v = v * 16 + static_cast<uint64_t>(HexDigit(s_[pos_++]));
                // Leading zeros count as digits too, so 0x000000001 is refused although its value
                // is small. The limit also keeps v within 32 bits for the narrowing below.
                if (++digits > 8) Fail("hexadecimal number wider than 32 bits");
            }
            if (digits == 0 || NameChar(At(0))) Fail("bad number");
            t.kind = Token::INT;
            t.i = static_cast<int32_t>(static_cast<uint32_t>(v));  // 0xFFFFFFFF is -1
            return t;
        }
        bool isFloat = false;
        while (Digit(At(0))) ++pos_;
        // Digits are optional on either side of the dot, though not on both: "1." and ".5" are
        // floats. An exponent alone makes a float too, so 1e3 is no int.
        if (At(0) == '.') {
            isFloat = true;
            ++pos_;
            while (Digit(At(0))) ++pos_;
        }
        if (At(0) == 'e' || At(0) == 'E') {
            isFloat = true;
            ++pos_;
            if (At(0) == '+' || At(0) == '-') ++pos_;
            if (!Digit(At(0))) Fail("bad number");
            while (Digit(At(0))) ++pos_;
        }
        // A number must not run into a name. Without this test "12abc" would be read as the number
        // 12 followed by the name abc.
        if (NameChar(At(0))) Fail("bad number");
        const std::string text(s_.substr(start, pos_ - start));
        if (isFloat) {
            t.kind = Token::FLOAT;
            t.f = std::strtod(text.c_str(), nullptr);
            if (!std::isfinite(t.f)) Fail("number out of range");
        } else {
            t.kind = Token::INT;
            // The length is tested first, so that stoll never sees more than ten digits and cannot
            // overflow. It also refuses numbers padded with zeros to more than ten digits. The
            // value 2147483648 passes here and is refused in Value unless a minus has been folded
            // into it.
            if (text.size() > 10 || std::stoll(text) > 2147483648LL) Fail("number out of range");
            t.i = std::stoll(text);  // 2147483648 only stands after a minus
        }
        return t;
    }

    // Decodes the escapes while reading, so the token holds the real bytes; Quote writes them back
    // as escapes for the assembler. A raw line break is refused, which is why line_ needs no
    // update here.
    Token String(Token &t) {
        ++pos_;
        t.kind = Token::STRING;
        for (;;) {
            if (pos_ >= s_.size() || s_[pos_] == '\n') Fail("string has no closing quote");
            char c = s_[pos_++];
            if (c == '"') break;
            if (c == '\\') {
                // If the text ends right after the backslash, this reads the zero character and
                // falls into the unknown escape error, so pos_ moving one past the end does no
                // harm.
                const char e = At(0);
                ++pos_;
                switch (e) {
                case 'n': c = '\n'; break;
                case 't': c = '\t'; break;
                case 'r': c = '\r'; break;
                case '\\': c = '\\'; break;
                case '"': c = '"'; break;
                case '\'': c = '\''; break;
                case 'x': {
                    const int hi = HexDigit(At(0)), lo = HexDigit(At(1));
                    if (hi < 0 || lo < 0) Fail("\\x takes two hexadecimal digits");
                    pos_ += 2;
                    c = static_cast<char>(hi * 16 + lo);
                    break;
                }
                default: Fail(std::string("unknown escape \\") + e);
                }
            }
            // Tested after decoding, so it catches \x00 as well as a raw zero byte in the source.
            if (c == '\0') Fail("a string holds no zero byte");
            t.text += c;
        }
        return t;
    }

    std::string_view s_;
    size_t pos_ = 0;
    int line_ = 1;
};

// ---------------------------------------------------------------- syntax tree

struct Expr {
    enum Kind { INT, FLOAT, STRING, NAME, CALL, INDEX, UNARY, BINARY, CAST } kind;
    int line = 0;
    int64_t i = 0;
    double f = 0;
    std::string text;  // literal string, name, operator, cast type
    std::vector<std::unique_ptr<Expr>> args;  // operands, call arguments, index key
};
using ExprPtr = std::unique_ptr<Expr>;

// One node type for all statements, with the fields used by each kind noted beside them. An IF
// without an else has one entry in body, with an else it has two; both the generator and Returns
// rely on that size.
struct Stmt {
    enum Kind { BLOCK, LOCAL, ASSIGN, EXPR, IF, WHILE, RETURN } kind;
    int line = 0;
    Type type = Type::VOID;  // LOCAL
    std::string name;        // LOCAL, ASSIGN
    ExprPtr key;             // ASSIGN with a key
    ExprPtr value;           // LOCAL initial value, ASSIGN value, EXPR, IF/WHILE condition, RETURN
    std::vector<std::unique_ptr<Stmt>> body;  // BLOCK; IF: then [, else]; WHILE: body
};
using StmtPtr = std::unique_ptr<Stmt>;

struct Param {
    Type type;
    std::string name;
};

struct FunctionDecl {
    Type returnType = Type::VOID;
    std::string name;
    std::vector<Param> params;
    StmtPtr body;
    int line = 0;
};

struct GlobalDecl {
    Type type;
    std::string name;
    int line;
};

struct Program {
    std::vector<GlobalDecl> globals;
    std::vector<FunctionDecl> functions;
};

// ---------------------------------------------------------------- parser

bool TypeWord(const std::string &w, Type &t) {
    static const std::map<std::string, Type> WORDS = {{"int", Type::INT},       {"float", Type::FLOAT},
                                                      {"string", Type::STRING}, {"resource", Type::RESOURCE},
                                                      {"void", Type::VOID}};
    auto it = WORDS.find(w);
    if (it == WORDS.end()) return false;
    t = it->second;
    return true;
}

// Type words are keywords as well, so Name refuses them and no variable or function can be called
// "int" or "while".
bool Keyword(const std::string &w) {
    static const std::set<std::string> WORDS = {"int",   "float", "string", "resource", "void",
                                                "if",    "else",  "while",  "return"};
    return WORDS.count(w) != 0;
}

// A recursive descent parser over the whole token list. It checks form only: whether names exist
// and types fit is left to the generator. Each method starts at the current token and leaves at_
// on the first one it did not use.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    Program Run() {
        Program p;
        while (Peek().kind != Token::END) {
            const int line = Peek().line;
            Type type;
            if (Peek().kind != Token::NAME || !TypeWord(Peek().text, type))
                Fail("expected a global variable or a function");
            ++at_;
            const std::string name = Name();
            // Functions and globals both start with a type and a name; only the parenthesis after
            // the name tells them apart.
            if (Take("(")) {
                FunctionDecl f;
                f.returnType = type;
                f.name = name;
                f.line = line;
                if (!Take(")")) {
                    do {
                        Type pt;
                        if (Peek().kind != Token::NAME || !TypeWord(Peek().text, pt)) Fail("expected a parameter type");
                        ++at_;
                        if (pt == Type::VOID) Fail("a parameter cannot be void");
                        f.params.push_back({pt, Name()});
                    } while (Take(","));
                    Expect(")");
                }
                if (!Is("{")) Fail("expected '{' to start the body of " + name);
                f.body = Block();
                p.functions.push_back(std::move(f));
            } else {
                if (type == Type::VOID) Fail("a variable cannot be void");
                // Handles "int a, b, c;" as one global per name. All of them get the line on which
                // the declaration starts.
                for (std::string n = name;;) {
                    if (Is("=")) Fail("a global takes no initial value: globals start at 0 and \"\"");
                    p.globals.push_back({type, n, line});
                    if (!Take(",")) break;
                    n = Name();
                }
                Expect(";");
            }
        }
        return p;
    }

private:
    // Bounds the parser's recursion, so that no source can exhaust the compiler's stack.
    static constexpr int MAX_NESTING = 64;
    // Counts one level for as long as it lives. Statement and Unary hold one each, and every
    // recursive path through the parser passes one of the two, so nested blocks, parentheses, call
    // arguments and repeated signs all add up in the same counter. Each further "else if" of a
    // chain costs a level too, because it is parsed inside the else before it.
    struct Nesting {
        Parser &p;
        explicit Nesting(Parser &parser) : p(parser) {
            if (++p.depth_ > MAX_NESTING) p.Fail("nested too deeply");
        }
        ~Nesting() { --p.depth_; }
    };

    // Looking past the end gives the last token, which is END, so lookahead needs no range check.
    // The list must not be empty; the lexer supplies at least the END token.
    const Token &Peek(size_t k = 0) const { return t_[std::min(at_ + k, t_.size() - 1)]; }
    bool Is(const char *punct) const { return Peek().kind == Token::PUNCT && Peek().text == punct; }
    bool IsWord(const char *word) const { return Peek().kind == Token::NAME && Peek().text == word; }
    bool Take(const char *punct) {
        if (!Is(punct)) return false;
        ++at_;
        return true;
    }
    [[noreturn]] void Fail(const std::string &what) const { throw CompileError(Peek().line, what); }
    void Expect(const char *punct) {
        if (!Take(punct)) Fail(std::string("expected '") + punct + "'");
    }
    std::string Name() {
        if (Peek().kind != Token::NAME || Keyword(Peek().text)) Fail("expected a name");
        return t_[at_++].text;
    }

    StmtPtr Make(Stmt::Kind kind) {
        auto s = std::make_unique<Stmt>();
        s->kind = kind;
        // The line is that of the current token, so this must be called before the keyword is
        // consumed. Where the statement's expression has been parsed already, the caller sets the
        // line itself.
        s->line = Peek().line;
        return s;
    }

    StmtPtr Block() {
        StmtPtr b = Make(Stmt::BLOCK);
        Expect("{");
        while (!Take("}")) {
            // Without this test the loop would go on to Statement at the end of the text, and the
            // message would speak of an expression instead of the missing brace.
            if (Peek().kind == Token::END) Fail("block has no closing '}'");
            Statement(b->body);
        }
        return b;
    }

    // One statement; a declaration of several locals adds one statement per name.
    void Statement(std::vector<StmtPtr> &out) {
        const Nesting nesting(*this);
        Type type;
        if (Is("{")) {
            out.push_back(Block());
        } else if (Peek().kind == Token::NAME && TypeWord(Peek().text, type) && !(Peek(1).kind == Token::PUNCT && Peek(1).text == "(")) {
            // A type word followed by a parenthesis is a conversion such as int(x), not a
            // declaration, and so has not come here; it goes down to the expression branch.
            ++at_;
            if (type == Type::VOID) Fail("a variable cannot be void");
            do {
                StmtPtr s = Make(Stmt::LOCAL);
                s->type = type;
                s->name = Name();
                if (Take("=")) s->value = Expression();
                out.push_back(std::move(s));
            } while (Take(","));
            Expect(";");
        } else if (IsWord("if")) {
            StmtPtr s = Make(Stmt::IF);
            ++at_;
            Expect("(");
            s->value = Expression();
            Expect(")");
            s->body.push_back(Single());
            // An else belongs to the nearest if, since the inner Single takes it before the outer
            // if gets to look for one.
            if (IsWord("else")) {
                ++at_;
                s->body.push_back(Single());
            }
            out.push_back(std::move(s));
        } else if (IsWord("while")) {
            StmtPtr s = Make(Stmt::WHILE);
            ++at_;
            Expect("(");
            s->value = Expression();
            Expect(")");
            s->body.push_back(Single());
            out.push_back(std::move(s));
        } else if (IsWord("return")) {
            StmtPtr s = Make(Stmt::RETURN);
            ++at_;
            if (!Is(";")) s->value = Expression();
            Expect(";");
            out.push_back(std::move(s));
        } else if (IsWord("else")) {
            Fail("'else' without 'if'");
        } else {
            const int line = Peek().line;
            ExprPtr e = Expression();
            // The left side is parsed as an ordinary expression and reread as a target once "="
            // follows. That works because "=" is no operator in Expression, which stops in front
            // of it; it also means that an assignment cannot stand inside a condition. In a[i] = 3
            // the index node is taken apart into name and key, while a[1][2] = 3 is refused
            // because its inner part is no plain name.
            if (Take("=")) {
                StmtPtr s = Make(Stmt::ASSIGN);
                s->line = line;
                if (e->kind == Expr::NAME) {
                    s->name = e->text;
                } else if (e->kind == Expr::INDEX && e->args[0]->kind == Expr::NAME) {
                    s->name = e->args[0]->text;
                    s->key = std::move(e->args[1]);
                } else {
                    throw CompileError(line, "only a variable or a variable[key] can be assigned");
                }
                s->value = Expression();
                Expect(";");
                out.push_back(std::move(s));
                return;
            }
            // An expression whose value would merely be thrown away, such as "a + 1;", is refused.
            // Only a call can have an effect.
            if (e->kind != Expr::CALL) throw CompileError(line, "a statement is a call, an assignment or a declaration");
            StmtPtr s = Make(Stmt::EXPR);
            s->line = line;
            s->value = std::move(e);
            Expect(";");
            out.push_back(std::move(s));
        }
    }

    // The body of an if, an else or a while: a declaration there would be visible nowhere.
    StmtPtr Single() {
        Type type;
        if (Peek().kind == Token::NAME && TypeWord(Peek().text, type)) Fail("a declaration needs a block here");
        std::vector<StmtPtr> one;
        Statement(one);
        // Only a declaration can add more than one statement, and those were refused above, so the
        // list holds exactly one here.
        return std::move(one[0]);
    }

    ExprPtr Node(Expr::Kind kind, int line) {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->line = line;
        return e;
    }

    // Binary operators by precedence level, loosest first.
    ExprPtr Expression(int level = 0) {
        static const std::vector<std::vector<std::string>> LEVELS = {
            {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="}, {"<<", ">>"}, {"+", "-"},
            {"*", "/", "%"}};
        // Past the tightest level there are no binary operators left, only signs and operands.
        if (level == static_cast<int>(LEVELS.size())) return Unary();
        ExprPtr left = Expression(level + 1);
        for (;;) {
            std::string op;
            for (const std::string &o : LEVELS[static_cast<size_t>(level)])
                if (Is(o.c_str())) op = o;
            if (op.empty()) return left;
            const int line = Peek().line;
            ++at_;
            ExprPtr e = Node(Expr::BINARY, line);
            e->text = op;
            e->args.push_back(std::move(left));
            // The right operand is parsed one level tighter, and the loop hangs further operators
            // of this level on the left: 10 - 4 - 3 becomes (10 - 4) - 3, and 1 + 2 * 3 keeps 2 *
            // 3 together. As in C, a & b == c means a & (b == c).
            e->args.push_back(Expression(level + 1));
            left = std::move(e);
        }
    }

    ExprPtr Unary() {
        const Nesting nesting(*this);
        const int line = Peek().line;
        for (const char *op : {"-", "!", "~"})
            if (Take(op)) {
                ExprPtr operand = Unary();
                // A minus before a literal is folded into it. This is the only way to write
                // -2147483648, whose digits alone are too large for an int, and it saves a
                // subtraction at run time.
                if (op[0] == '-' && operand->kind == Expr::INT) {
                    operand->i = -operand->i;
                    return operand;
                }
                if (op[0] == '-' && operand->kind == Expr::FLOAT) {
                    operand->f = -operand->f;
                    return operand;
                }
                ExprPtr e = Node(Expr::UNARY, line);
                e->text = op;
                e->args.push_back(std::move(operand));
                return e;
            }
        return Postfix();
    }

    ExprPtr Postfix() {
        ExprPtr e = Primary();
        // Repeated keys are accepted here and build nested INDEX nodes; the generator refuses
        // them, since its instructions take the name of a variable.
        while (Is("[")) {
            const int line = Peek().line;
            ++at_;
            ExprPtr index = Node(Expr::INDEX, line);
            index->args.push_back(std::move(e));
            index->args.push_back(Expression());
            Expect("]");
            e = std::move(index);
        }
        return e;
    }

    ExprPtr Primary() {
        const Token &t = Peek();
        const int line = t.line;
        switch (t.kind) {
        case Token::INT: {
            ExprPtr e = Node(Expr::INT, line);
            e->i = t.i;
            ++at_;
            return e;
        }
        case Token::FLOAT: {
            ExprPtr e = Node(Expr::FLOAT, line);
            e->f = t.f;
            ++at_;
            return e;
        }
        case Token::STRING: {
            ExprPtr e = Node(Expr::STRING, line);
            e->text = t.text;
            ++at_;
            // Adjacent literals join, so long texts can run over several lines.
            while (Peek().kind == Token::STRING) e->text += t_[at_++].text;
            return e;
        }
        case Token::NAME: {
            Type type;
            // A type word in an expression is a conversion. void and resource have none, so they
            // fall through to Name, which refuses them as keywords.
            if (TypeWord(t.text, type) && type != Type::VOID && type != Type::RESOURCE) {
                ExprPtr e = Node(Expr::CAST, line);
                e->text = t.text;
                ++at_;
                Expect("(");
                e->args.push_back(Expression());
                Expect(")");
                return e;
            }
            const std::string name = Name();
            if (Take("(")) {
                ExprPtr e = Node(Expr::CALL, line);
                e->text = name;
                if (!Take(")")) {
                    do e->args.push_back(Expression());
                    while (Take(","));
                    Expect(")");
                }
                return e;
            }
            ExprPtr e = Node(Expr::NAME, line);
            e->text = name;
            return e;
        }
        case Token::PUNCT:
            if (t.text == "(") {
                ++at_;
                ExprPtr e = Expression();
                Expect(")");
                return e;
            }
            break;
        case Token::END: Fail("unexpected end of file");
        }
        Fail("expected an expression");
    }

    std::vector<Token> t_;
    size_t at_ = 0;
    int depth_ = 0;
};

// ---------------------------------------------------------------- code generation

// The callbacks that natives register by name, with the arguments the game pushes for them.
struct CallbackRule {
    const char *native;
    int argument;  // which argument names the function
    std::vector<Type> params;
};

const std::vector<CallbackRule> &CallbackRules() {
    using T = Type;
    static const std::vector<CallbackRule> rules = {
        {"RegisterTimeEvent", 1, {}},
        {"RegisterGroupMemberDestroyed", 1, {T::RESOURCE, T::INT}},
        {"RegisterShipDestroyed", 1, {T::RESOURCE, T::INT}},
        {"RegisterShipDisabled", 1, {T::RESOURCE}},
        {"RegisterShipArrived", 1, {T::RESOURCE}},
        {"RegisterObjPickedUp", 1, {T::RESOURCE, T::RESOURCE}},
        {"RegisterGroupMemberPickedUp", 1, {T::RESOURCE, T::RESOURCE}},
        {"RegisterShipAttacked", 1, {T::RESOURCE}},
        {"RegisterPositionReached", 4, {}},
        {"RegisterPlayerUnHide", 0, {}},
        {"DoHyperJump", 0, {}},
    };
    return rules;
}

struct Variable {
    Type type;
    bool global;
};

struct Signature {
    Type returnType;
    std::vector<Type> params;
};

// Writes a string the way the assembly text needs it. Bytes outside the printable ASCII range
// become two hexadecimal digits, for example byte 1 becomes \x01. The loop variable is unsigned so
// that bytes from 0x80 up are not taken as negative numbers.
std::string Quote(const std::string &s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// Walks the tree once, checking and emitting together. Expressions leave one value on the
// machine's stack, and statements are expected to leave the stack as they found it, which is why
// many of them end in a drop. The program is held by reference and must outlive the generator. One
// object serves one Run, because the declared names stay in its maps.
class Generator {
public:
    explicit Generator(const Program &p) : p_(p) {}

    std::string Run(const std::string &module) {
        for (const GlobalDecl &g : p_.globals) {
            if (globals_.count(g.name)) throw CompileError(g.line, g.name + " is declared twice");
            globals_[g.name] = {g.type, true};
        }
        // All signatures are collected before any body is compiled, so a function may call another
        // one that is declared further down. Functions, globals and natives share one space of
        // names at this level.
        for (const FunctionDecl &f : p_.functions) {
            if (functions_.count(f.name)) throw CompileError(f.line, "function " + f.name + " is declared twice");
            if (world::FindApiSignature(f.name)) throw CompileError(f.line, f.name + " is a native of the API");
            if (globals_.count(f.name)) throw CompileError(f.line, f.name + " is declared twice");
            Signature s{f.returnType, {}};
            for (const Param &prm : f.params) s.params.push_back(prm.type);
            functions_[f.name] = s;
        }
        std::string body;
        // The bodies come first although they are written last: compiling them fills natives_, and
        // the native declarations must stand above the functions in the output.
        for (const FunctionDecl &f : p_.functions) body += Function(f);

        std::string out = "module " + Quote(module) + "\n";
        for (const GlobalDecl &g : p_.globals) out += std::string("global ") + TypeText(g.type) + " " + g.name + "\n";
        for (const std::string &n : natives_) {
            const world::ApiSignature *sig = world::FindApiSignature(n);
            out += "native " + TypeName(sig->returnType) + " " + n + "(";
            for (size_t k = 0; k < sig->paramCount; ++k) out += (k ? ", " : "") + TypeName(sig->params[k]);
            out += ")\n";
        }
        return out + body;
    }

private:
    [[noreturn]] static void Fail(int line, const std::string &what) { throw CompileError(line, what); }

    void Emit(const std::string &line) {
        code_ += "    " + line + "\n";
        lastIsLabel_ = false;
    }
    // Numbers start at 0 again in each function, so a label is unique only within its function.
    std::string NewLabel() { return "L" + std::to_string(labels_++); }
    void Label(const std::string &l) {
        code_ += l + ":\n";
        lastIsLabel_ = true;
    }

    std::string Function(const FunctionDecl &f) {
        fn_ = &f;
        // Everything gathered for the previous function is cleared here. New state that belongs to
        // one function has to be reset in the same place.
        locals_.clear();
        code_.clear();
        labels_ = 0;
        lastIsLabel_ = false;
        localDecls_.clear();
        std::string header = std::string("function ") + TypeText(f.returnType) + " " + f.name + "(";
        for (size_t k = 0; k < f.params.size(); ++k) {
            const Param &prm = f.params[k];
            if (locals_.count(prm.name)) Fail(f.line, "parameter " + prm.name + " is declared twice");
            if (globals_.count(prm.name)) Fail(f.line, "parameter " + prm.name + " would hide the global of that name");
            locals_[prm.name] = {prm.type, false};
            header += (k ? ", " : "") + std::string(TypeText(prm.type)) + " " + prm.name;
        }
        header += ")\n";
        Statement(*f.body);
        if (f.returnType == Type::VOID) {
            // Emitted even when the source already ends in a return. It covers falling off the
            // end, and it gives a label at the very end an instruction to stand on.
            Emit("ret");
        } else {
            if (!Returns(*f.body)) Fail(f.line, "function " + f.name + " can end without returning a value");
            // A label left at the very end marks the join after an if whose branches all
            // return: the assembler wants an instruction there, which is never reached.
            if (lastIsLabel_) {
                Emit("push.i 0");
                Emit("ret");
            }
        }
        // The local declarations are collected apart while the body is compiled, since they go
        // between the header and the code and are known only afterwards.
        return header + localDecls_ + code_ + "end\n";
    }

    // Whether every path through s ends in a return.
    static bool Returns(const Stmt &s) {
        switch (s.kind) {
        case Stmt::RETURN: return true;
        case Stmt::BLOCK:
            for (const StmtPtr &b : s.body)
                if (Returns(*b)) return true;
            return false;
        // An if counts only with an else, when both branches return. A loop never counts, not even
        // while (1), as the condition is not examined; such a function needs a return after the
        // loop.
        case Stmt::IF: return s.body.size() == 2 && Returns(*s.body[0]) && Returns(*s.body[1]);
        default: return false;
        }
    }

    const Variable *Find(const std::string &name) const {
        auto l = locals_.find(name);
        if (l != locals_.end()) return &l->second;
        auto g = globals_.find(name);
        return g == globals_.end() ? nullptr : &g->second;
    }

    const Variable &Var(const std::string &name, int line) const {
        const Variable *v = Find(name);
        if (!v) {
            // Separates a misused function name from a misspelt or missing one, only for the sake
            // of a clearer message.
            if (functions_.count(name) || world::FindApiSignature(name)) Fail(line, name + " is a function, not a variable");
            Fail(line, "undeclared name " + name);
        }
        return *v;
    }

    // Whether a value of static type from may go where to is expected (the machine converts).
    static bool Assignable(Type to, Type from, bool zeroLiteral) {
        // The order matters: a value of type VOID is refused even where ANY is expected. Numbers
        // convert to each other and to string, but a string does not turn into a number without a
        // written conversion. The only number that fits a resource is a literal 0, meaning no
        // object; an int variable that holds 0 is refused.
        if (from == Type::VOID) return false;
        if (from == Type::ANY || to == Type::ANY) return true;
        switch (to) {
        case Type::INT:
        case Type::FLOAT:
        case Type::CHAR: return IsNumeric(from);
        case Type::STRING: return from == Type::STRING || IsNumeric(from);
        case Type::RESOURCE: return from == Type::RESOURCE || zeroLiteral;
        default: return false;
        }
    }

    static bool IsZero(const Expr &e) { return e.kind == Expr::INT && e.i == 0; }

    void Convert(Type to, const Expr &e, Type from, const std::string &what) {
        if (!Assignable(to, from, IsZero(e)))
            Fail(e.line, std::string("type mismatch: ") + what + " takes " + TypeText(to) + ", not " + TypeText(from));
    }

    // Checks and emits one statement. The tests may come after some code has been emitted, since
    // an error abandons all the output anyway.
    void Statement(const Stmt &s) {
        switch (s.kind) {
        case Stmt::BLOCK:
            for (const StmtPtr &b : s.body) Statement(*b);
            break;
        case Stmt::LOCAL: {
            // Locals are dropped only at the end of the function, not at the end of their block.
            // Two blocks of one function therefore cannot both declare the same name, and a name
            // stays usable after its block.
            if (locals_.count(s.name)) Fail(s.line, s.name + " is already declared in " + fn_->name);
            // Refused rather than hidden: every local is declared at the top of the generated
            // function, where it would hide the global from code before its declaration too.
            if (globals_.count(s.name)) Fail(s.line, s.name + " would hide the global of that name");
            if (s.value) {
                // The value is compiled before the name is entered, so "int a = a;" is an
                // undeclared name and not a read of the new variable. A local without a value
                // emits no code at this point, so inside a loop it is not reset on each pass.
                const Type t = Value(*s.value);
                Convert(s.type, *s.value, t, s.name);
            }
            locals_[s.name] = {s.type, false};
            localDecls_ += std::string("    local ") + TypeText(s.type) + " " + s.name + "\n";
            if (s.value) {
                Emit("store " + s.name);
                // store leaves the value on the stack, so it has to be dropped. The same holds for
                // setkey and store in an assignment.
                Emit("drop");
            }
            break;
        }
        case Stmt::ASSIGN: {
            const Variable &v = Var(s.name, s.line);
            const Type t = Value(*s.value);
            if (!s.key) {
                Convert(v.type, *s.value, t, s.name);
                Emit("store " + s.name);
            } else if (v.type == Type::RESOURCE) {
                if (t == Type::VOID) Fail(s.value->line, "the value returns nothing");
                // The value is pushed first and the key second, the order setkey is given them in.
                // Calls inside the value therefore run before calls inside the key.
                if (Value(*s.key) == Type::VOID) Fail(s.key->line, "the key returns nothing");
                Emit("setkey " + s.name);
            } else if (v.type == Type::STRING) {
                if (!IsNumeric(t)) Fail(s.value->line, std::string("type mismatch: a character of a string takes a number, not ") + TypeText(t));
                const Type k = Value(*s.key);
                if (!IsIntegral(k)) Fail(s.key->line, "a string's index is an int");
                Emit("setkey " + s.name);
            } else {
                Fail(s.line, std::string("a variable of type ") + TypeText(v.type) + " takes no key");
            }
            Emit("drop");
            break;
        }
        case Stmt::EXPR:
            // A call that returns something leaves it on the stack even when nobody wants it;
            // dropping it keeps the stack level. A void call leaves nothing to drop.
            if (Value(*s.value, true) != Type::VOID) Emit("drop");
            break;
        case Stmt::IF: {
            Condition(*s.value);
            // With an else, "if (a) x(); else y();" as the first labels of a function becomes:
            // load a, jf L0, the call of x, jmp L1, L0:, the call of y, L1:. Without one there is
            // no jump, and the single label follows the branch.
            const std::string otherwise = NewLabel();
            Emit("jf " + otherwise);
            Statement(*s.body[0]);
            if (s.body.size() == 2) {
                const std::string end = NewLabel();
                Emit("jmp " + end);
                Label(otherwise);
                Statement(*s.body[1]);
                Label(end);
            } else {
                Label(otherwise);
            }
            break;
        }
        case Stmt::WHILE: {
            const std::string top = NewLabel(), end = NewLabel();
            // The label stands before the condition, so the condition is worked out anew on every
            // pass.
            Label(top);
            Condition(*s.value);
            Emit("jf " + end);
            Statement(*s.body[0]);
            Emit("jmp " + top);
            Label(end);
            break;
        }
        case Stmt::RETURN:
            if (fn_->returnType == Type::VOID) {
                if (s.value) Fail(s.line, fn_->name + " returns nothing, so return takes no value");
            } else {
                if (!s.value) Fail(s.line, fn_->name + " returns " + TypeText(fn_->returnType) + ": return needs a value");
                const Type t = Value(*s.value);
                Convert(fn_->returnType, *s.value, t, "the result of " + fn_->name);
            }
            // For a function with a result, the value just pushed is what ret hands back.
            Emit("ret");
            break;
        }
    }

    void Condition(const Expr &e) {
        const Type t = Value(e);
        // Pushes the value and leaves it for the jf that follows at each use. Strings are refused
        // here, while a value of type ANY passes and is judged at run time.
        if (t == Type::VOID || t == Type::STRING)
            Fail(e.line, std::string("a condition is a number or a resource, not ") + TypeText(t));
    }

    // Emits the code that pushes e's value; its static type. A void call is refused unless
    // the value is discarded.
    Type Value(const Expr &e, bool discarded = false) {
        switch (e.kind) {
        case Expr::INT:
            // Catches 2147483648 written without a minus, which the lexer had to let through.
            if (e.i > 2147483647LL) Fail(e.line, "number out of range");
            Emit("push.i " + std::to_string(e.i));
            return Type::INT;
        case Expr::FLOAT: {
            char text[40];
            // Seventeen significant digits are enough to give the same double back when the text
            // is read again.
            std::snprintf(text, sizeof text, "%.17g", e.f);
            std::string t = text;
            // The assembly must show a float as such: 2.0 is printed as "2" and becomes "2.0",
            // while 1e+20 already has its exponent and stays.
            if (t.find_first_of(".en") == std::string::npos) t += ".0";
            Emit("push.f " + t);
            return Type::FLOAT;
        }
        case Expr::STRING: Emit("str " + Quote(e.text)); return Type::STRING;
        case Expr::NAME: {
            const Variable &v = Var(e.text, e.line);
            Emit("load " + e.text);
            return v.type;
        }
        case Expr::CAST: {
            const Type from = Value(*e.args[0]);
            Type to;
            TypeWord(e.text, to);
            if (from == Type::VOID || from == Type::RESOURCE)
                Fail(e.line, std::string("cannot convert ") + TypeText(from) + " to " + e.text);
            // Nothing is emitted when the type is the same already. From ANY the conversion is
            // always written out, since the compiler cannot know what the value will be.
            if (from != to) Emit(std::string("cast ") + e.text);
            return to;
        }
        case Expr::CALL: return Call(e, discarded);
        case Expr::INDEX: {
            // getkey names its variable in the instruction and takes only the key from the stack,
            // so the result of a call or of another index cannot be indexed. It has to be stored
            // in a variable first.
            if (e.args[0]->kind != Expr::NAME) Fail(e.line, "only a variable can be indexed");
            const Variable &v = Var(e.args[0]->text, e.line);
            const Type k = Value(*e.args[1]);
            if (k == Type::VOID) Fail(e.args[1]->line, "the key returns nothing");
            if (v.type == Type::STRING) {
                if (!IsIntegral(k)) Fail(e.args[1]->line, "a string's index is an int");
                Emit("getkey " + e.args[0]->text);
                return Type::CHAR;
            }
            if (v.type != Type::RESOURCE)
                Fail(e.line, std::string("a variable of type ") + TypeText(v.type) + " takes no key");
            Emit("getkey " + e.args[0]->text);
            return Type::ANY;
        }
        case Expr::UNARY: return UnaryOp(e);
        case Expr::BINARY: return BinaryOp(e);
        }
        return Type::VOID;
    }

    // Looks the function up, checks the number of arguments, pushes them from left to right with a
    // check of each, and then emits the call. Run has refused script functions with the name of a
    // native, so at most one of the two lookups succeeds.
    Type Call(const Expr &e, bool discarded) {
        Signature sig;
        const world::ApiSignature *api = world::FindApiSignature(e.text);
        auto fit = functions_.find(e.text);
        if (fit != functions_.end()) {
            sig = fit->second;
        } else if (api) {
            sig.returnType = TypeOfValue(api->returnType);
            for (uint8_t p : api->Params()) sig.params.push_back(TypeOfValue(p));
        } else {
            if (Find(e.text)) Fail(e.line, e.text + " is a variable, not a function");
            Fail(e.line, "undeclared function " + e.text);
        }
        // Must come before the loop and before CheckCallback, as both pick arguments by position.
        if (e.args.size() != sig.params.size())
            Fail(e.line, e.text + " takes " + std::to_string(sig.params.size()) + " argument" +
                             (sig.params.size() == 1 ? "" : "s") + ", not " + std::to_string(e.args.size()));
        for (size_t k = 0; k < e.args.size(); ++k) {
            const Type t = Value(*e.args[k]);
            Convert(sig.params[k], *e.args[k], t, "argument " + std::to_string(k + 1) + " of " + e.text);
        }
        if (api && fit == functions_.end()) {
            CheckCallback(e);
            // Recorded once, at the first use, so that Run declares only natives that are called.
            // The arguments have been compiled by now, so a native called inside them is listed
            // before this one.
            if (std::find(natives_.begin(), natives_.end(), e.text) == natives_.end()) natives_.push_back(e.text);
        }
        if (sig.returnType == Type::VOID && !discarded) Fail(e.line, e.text + " returns nothing");
        Emit("call " + e.text);
        return sig.returnType;
    }

    // A function named by a literal for the game to call back must exist and take the
    // arguments the game pushes for it, and leave the result the game pops.
    void CheckCallback(const Expr &e) {
        for (const CallbackRule &r : CallbackRules()) {
            if (e.text != r.native) continue;
            const Expr &arg = *e.args[static_cast<size_t>(r.argument)];
            // A name put together at run time cannot be checked here, so it passes without a test.
            if (arg.kind != Expr::STRING) return;
            if (arg.text.empty() && e.text == std::string("RegisterShipAttacked")) return;  // clears it
            auto it = functions_.find(arg.text);
            if (it == functions_.end()) Fail(arg.line, "no function " + arg.text + " to call back");
            std::string want = "int " + arg.text + "(";
            for (size_t k = 0; k < r.params.size(); ++k) want += (k ? ", " : "") + std::string(TypeText(r.params[k]));
            want += ")";
            // The match is exact, with none of the conversions an ordinary call allows. For
            // RegisterShipDestroyed the function must be int with the parameters (resource, int);
            // one that takes (resource, float) is refused.
            if (it->second.returnType != Type::INT || it->second.params != r.params)
                Fail(arg.line, "the callback of " + e.text + " must be " + want);
            return;
        }
        // Here only the existence of the function is checked, not its parameters.
        if (e.text == std::string("UnRegisterEvent") && e.args[0]->kind == Expr::STRING &&
            !functions_.count(e.args[0]->text))
            Fail(e.args[0]->line, "no function " + e.args[0]->text + " to call back");
    }

    Type UnaryOp(const Expr &e) {
        const Expr &a = *e.args[0];
        if (e.text == "-") {
            // 0 - x: the int 0 takes x's type.
            Emit("push.i 0");
            const Type t = Value(a);
            if (!IsNumeric(t)) Fail(e.line, std::string("'-' takes a number, not ") + TypeText(t));
            Emit("sub");
            // Arithmetic turns a CHAR into an INT; ANY stays ANY. Literals do not get here,
            // because the parser has folded their sign.
            return t == Type::CHAR ? Type::INT : t;
        }
        const Type t = Value(a);
        if (e.text == "!") {
            if (t == Type::VOID || t == Type::STRING) Fail(e.line, std::string("'!' takes a number, not ") + TypeText(t));
            Emit("lnot");
            return t == Type::FLOAT ? Type::INT : t;  // a float operand is converted to int first
        }
        if (!IsIntegral(t)) Fail(e.line, std::string("'~' takes an int, not ") + TypeText(t));
        Emit("not");
        return t;
    }

    Type BinaryOp(const Expr &e) {
        const std::string &op = e.text;
        if (op == "&&" || op == "||") return Logical(e);
        // Both operands are always evaluated, left before right. Only && and || may skip one,
        // which is why they were sent off above.
        const Type l = Value(*e.args[0]);
        const Type r = Value(*e.args[1]);
        auto refuse = [&]() {
            Fail(e.line, "'" + op + "' does not take " + TypeText(l) + " and " + TypeText(r));
        };
        if (l == Type::VOID || r == Type::VOID) refuse();
        static const std::map<std::string, std::string> MNEMONICS = {
            {"+", "add"}, {"-", "sub"}, {"*", "mul"}, {"/", "div"}, {"%", "mod"}, {"&", "and"},
            {"|", "or"},  {"^", "xor"}, {"<<", "shl"}, {">>", "shr"}, {"<", "lt"}, {">", "gt"},
            {"<=", "le"}, {">=", "ge"}, {"==", "eq"}, {"!=", "ne"}};
        Type result;
        const bool textual = l == Type::STRING || r == Type::STRING;
        if (op == "+" && textual) {
            // Concatenation: a number on either side is written as text.
            if (!(l == Type::STRING || IsNumeric(l)) || !(r == Type::STRING || IsNumeric(r))) refuse();
            // ANY counts as a number here, so a string plus an ANY value is a STRING. Two ANY
            // values go to the next branch instead and stay ANY.
            result = Type::STRING;
        } else if (op == "+" || op == "-" || op == "*" || op == "/") {
            if (!IsNumeric(l) || !IsNumeric(r)) refuse();
            // ANY is tested before FLOAT: with one operand unknown, the result's type is unknown
            // as well. Otherwise one float makes the result a float, and two ints or chars give an
            // int.
            if (l == Type::ANY || r == Type::ANY) result = Type::ANY;
            else result = (l == Type::FLOAT || r == Type::FLOAT) ? Type::FLOAT : Type::INT;
        } else if (op == "%" || op == "&" || op == "|" || op == "^") {
            if (!IsNumeric(l) || !IsNumeric(r)) refuse();
            result = Type::INT;
        } else if (op == "<<" || op == ">>") {
            // The shifted value must be integral, but the distance may be any number.
            if (!IsIntegral(l) || !IsNumeric(r)) refuse();
            result = l == Type::ANY ? Type::ANY : Type::INT;
        } else {
            // Three separate ways to be comparable: two numbers, two texts, or two objects, the
            // last for equality only. So ship == 0 is accepted, but ship < 0 is not. A string does
            // not compare with an int without a conversion.
            const bool numbers = IsNumeric(l) && IsNumeric(r);
            const bool texts = (l == Type::STRING || l == Type::ANY) && (r == Type::STRING || r == Type::ANY);
            const bool equality = op == "==" || op == "!=";
            // Resources compare with each other and with 0 (no object).
            const bool objects = equality && ((l == Type::RESOURCE && (r == Type::RESOURCE || IsZero(*e.args[1]) || r == Type::ANY)) ||
                                              (r == Type::RESOURCE && (IsZero(*e.args[0]) || l == Type::ANY)));
            if (!numbers && !texts && !objects) refuse();
            result = Type::CHAR;
        }
        // The table has an entry for each operator of the parser's levels except && and ||. A new
        // operator needs a row in both, or at() throws an exception that is no CompileError and so
        // is not caught as a source error.
        Emit(MNEMONICS.at(op));
        return result;
    }

    // && and || skip their right operand when the left decides; the result is 1 or 0.
    Type Logical(const Expr &e) {
        const bool isAnd = e.text == "&&";
        const std::string decided = NewLabel(), end = NewLabel();
        Condition(*e.args[0]);
        if (isAnd) {
            // For a && b both tests jump to the same label. With a false, b is skipped and 0 is
            // pushed; with both true, 1 is pushed and the 0 is jumped over. Each path thus leaves
            // exactly one value, counting on jf to take the one it tested.
            Emit("jf " + decided);
            Condition(*e.args[1]);
            Emit("jf " + decided);
            Emit("push.i 1");
            Emit("jmp " + end);
            Label(decided);
            Emit("push.i 0");
        } else {
            const std::string right = NewLabel(), no = NewLabel();
            // With only a jump on false at hand, || needs a label for the right operand: a true
            // left pushes 1 and leaves at once, a false one goes on to test the right side.
            Emit("jf " + right);
            Emit("push.i 1");
            Emit("jmp " + end);
            Label(right);
            Condition(*e.args[1]);
            Emit("jf " + no);
            Emit("push.i 1");
            Emit("jmp " + end);
            Label(no);
            Emit("push.i 0");
        }
        Label(end);
        return Type::INT;
    }

    const Program &p_;
    std::map<std::string, Variable> globals_;
    std::map<std::string, Signature> functions_;
    std::vector<std::string> natives_;  // in order of first use
    const FunctionDecl *fn_ = nullptr;
    std::map<std::string, Variable> locals_;
    std::string localDecls_;
    std::string code_;
    int labels_ = 0;
    // True while the last thing written is a label with no instruction after it. Emit and Label
    // keep it up to date, so code_ must not be extended in any other way within a function body.
    bool lastIsLabel_ = false;
};

}  // namespace

CompiledMissionScript CompileMissionScript(std::string_view source, const std::string &fileName,
                                           const MissionCompileOptions &options) {
    CompiledMissionScript result;
    std::string module = options.moduleName;
    if (module.empty()) {
        // The file name without folders (either separator: data-set names use '\\') and
        // without its extension.
        module = fileName.substr(fileName.find_last_of("/\\") == std::string::npos ? 0 : fileName.find_last_of("/\\") + 1);
        // For "maps\first.txt" the name is first. A dot in front, as in ".first", is no extension
        // and stays, so the name cannot become empty that way.
        if (const size_t dot = module.rfind('.'); dot != std::string::npos && dot > 0) module.resize(dot);
    }
    try {
        if (module.size() > 23) throw CompileError(1, "module name " + module + " is longer than 23 characters");
        Program program = Parser(Lexer(source).All()).Run();
        // assembly is set only when the whole source has compiled. If the assembler then refuses
        // the text, it stays in the result beside the error and can be inspected.
        result.assembly = Generator(program).Run(module);
    } catch (const CompileError &e) {
        result.error = fileName + ":" + std::to_string(e.line) + ": " + e.what();
        return result;
    }
    const AssembledScript assembled = AssembleScript(result.assembly);
    if (!assembled.ok) {
        // The generated text is at fault, not the source: say so with the assembler's words.
        result.error = fileName + ": internal error in the generated assembly: " + assembled.error;
        return result;
    }
    result.bytes = assembled.bytes;
    result.ok = true;
    return result;
}

bool CompileStagedMissionScripts(const std::filesystem::path &staging) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The paths are gathered before anything is compiled, because the second loop adds and removes
    // files in the very tree that is being walked.
    std::vector<fs::path> sources;
    for (fs::recursive_directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == MISSION_SOURCE_EXTENSION) sources.push_back(it->path());
    if (ec) {
        std::fprintf(stderr, "scripts: cannot list %s: %s\n", staging.c_str(), ec.message().c_str());
        return false;
    }
    // Sorted so that the order of work, and with it which error is met first, does not depend on
    // how the file system lists its entries.
    std::sort(sources.begin(), sources.end());
    for (const fs::path &source : sources) {
        std::ifstream in(source, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Relative and with forward slashes, so the error messages read the same wherever the
        // staging folder lies.
        const std::string name = fs::relative(source, staging).generic_string();
        const CompiledMissionScript r = CompileMissionScript(text, name);
        // A file that cannot be opened reads as empty text, which the parser accepts as a program
        // without declarations. The stream is therefore tested as well. The first failure stops
        // the run; scripts handled before it have already been replaced.
        if (!in || !r.ok) {
            std::fprintf(stderr, "%s\n", r.ok ? ("cannot read " + name).c_str() : r.error.c_str());
            return false;
        }
        fs::path target = source;
        target.replace_extension(".nbc");
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(r.bytes.data()), static_cast<std::streamsize>(r.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "scripts: cannot write %s\n", target.c_str());
            return false;
        }
        // Reached only when the steps above succeeded, so a source that does not compile stays in
        // the folder. After a full run the compiled files stand where the sources were, under the
        // same names with the new extension.
        fs::remove(source, ec);
    }
    return true;
}

}  // namespace tools
