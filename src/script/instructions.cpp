/*
 * Carries out the p-code instructions that work on the value stack: operators, comparisons, case
 * tests, variable reads and writes, constants and returns. Binary operators take the two top
 * values, bring them to a usable type, write the result into the left operand's slot and then drop
 * the right one. Variable instructions decode their operand bytes, find the variable through the
 * call frame and move values between it and the stack. Values on the stack may own text, so each
 * path has to release or hand over what it removes. Depth is checked before slots are touched, and
 * failures end in a run error or a panic.
 */
#include "script/instructions.h"

#include <cstring>

#include "script/conversion.h"
#include "script/module.h"
#include "script/opcodes.h"
#include "script/panic.h"
#include "script/scriptcontext.h"
#include "script/scriptresource.h"
#include "script/varaccess.h"

namespace script::instr {

namespace {

const char *TextOf(const ScriptValue &v) { return v.s ? v.s : ""; }

// The two operands of a binary operator: left below right at the top.
struct Operands {
    // Both members refer to the stack slots themselves, so writing to left puts the result in
    // place. They should not be used once Finish has run.
    ScriptValue &left;
    ScriptValue &right;
};

Operands Binary(ScriptStack &stack) {
    NeedValues(stack, 2);
    return {stack.values[stack.count - 2], stack.values[stack.count - 1]};
}

// The right operand has been used up: it leaves the stack, and the left holds the result.
void Finish(ScriptStack &stack) {
    ReleaseValue(stack.values[stack.count - 1]);
    --stack.count;
}

// For results whose type differs from the operands': the left value is released before it is
// overwritten, since it may still own text.
void SetResult(ScriptStack &stack, const ScriptValue &result) {
    ScriptValue &left = stack.values[stack.count - 2];
    ReleaseValue(left);
    left = result;
    Finish(stack);
}

// The slot itself becomes an int, so callers may overwrite it afterwards without releasing
// anything.
int32_t ElementIndex(ScriptValue &v) {
    ConvertValue(v, TYPE_INT, "element index");
    return v.i;
}

}  // namespace

void NeedRoom(const ScriptStack &stack) {
    // The next push writes at index count, so count must be below CAPACITY beforehand.
    if (stack.count >= ScriptStack::CAPACITY) RunError("push", "stack overflow");
}

void NeedValues(const ScriptStack &stack, int n) {
    if (stack.count < n) RunError("pop", "stack underflow");
}

void Add(ScriptStack &stack) {
    Operands o = Binary(stack);
    // An int on the left of a resource is added to the resource's bits as an int; with the
    // resource on the left, the default case refuses the pair.
    switch (PromoteOperands(o.left, o.right, "PFunction_IAdd")) {
    case TYPE_INT: o.left.i = o.left.i + o.right.i; break;
    case TYPE_FLOAT: o.left.f += o.right.f; break;
    // The sum is formed as an int and then narrowed: 100 + 100 gives -56.
    case TYPE_CHAR: o.left.c = static_cast<int8_t>(o.left.c + o.right.c); break;
    case TYPE_STRING: {
        const char *l = TextOf(o.left), *r = TextOf(o.right);
        const size_t nl = std::strlen(l), nr = std::strlen(r);
        // The check comes before the allocation, so nothing new is held when it fails.
        if (nl + nr > MAX_STRING_LENGTH) RunError("PFunction_IAdd", "string too long");
        char *joined = ScriptStrAlloc(nl + nr);
        std::memcpy(joined, l, nl);
        std::memcpy(joined + nl, r, nr);
        // The old left text can go only now, because l pointed into it until the copy was done.
        // The right text is released by Finish.
        ScriptStrFree(o.left.s);
        o.left.s = joined;
        break;
    }
    // An int or char beside a date has been promoted to a date, so it ends here as well.
    case TYPE_DATE: Panic("PFunction_IAdd", "Date addition not supported", SOURCE_INSTRS, 293);
    default: RunError("PFunction_IAdd", "bad operand types");
    }
    Finish(stack);
}

void Sub(ScriptStack &stack) {
    Operands o = Binary(stack);
    // Strings are not read as numbers here: an int beside a string is turned into text, and the
    // default case then refuses the pair.
    switch (PromoteOperands(o.left, o.right, "PFunction_ISub")) {
    case TYPE_INT: o.left.i = o.left.i - o.right.i; break;
    case TYPE_FLOAT: o.left.f -= o.right.f; break;
    case TYPE_CHAR: o.left.c = static_cast<int8_t>(o.left.c - o.right.c); break;
    case TYPE_DATE: Panic("PFunction_ISub", "Date addition not supported", SOURCE_INSTRS, 320);
    default: RunError("PFunction_ISub", "bad operand types");
    }
    Finish(stack);
}

void Mul(ScriptStack &stack) {
    Operands o = Binary(stack);
    // Strings, dates, binaries and resources all reach the default case, because only the three
    // numeric types have a product.
    switch (PromoteOperandsMul(o.left, o.right, "PFunction_IMul")) {
    case TYPE_INT: o.left.i = o.left.i * o.right.i; break;
    case TYPE_FLOAT: o.left.f *= o.right.f; break;
    case TYPE_CHAR: o.left.c = static_cast<int8_t>(o.left.c * o.right.c); break;
    default: RunError("PFunction_IMul", "bad operand types");
    }
    Finish(stack);
}

void Div(ScriptStack &stack) {
    Operands o = Binary(stack);
    switch (PromoteOperandsMul(o.left, o.right, "PFunction_IDiv")) {
    case TYPE_INT:
        if (o.right.i == 0) RunError("PFunction_IDiv", "division by zero");
        // The most negative value divided by -1 wraps instead of trapping.
        o.left.i = o.right.i == -1 ? 0 - o.left.i : o.left.i / o.right.i;
        break;
    case TYPE_FLOAT:
        // Negative zero compares equal to 0 and is refused too.
        if (o.right.f == 0) RunError("PFunction_IDiv", "division by zero");
        o.left.f /= o.right.f;
        break;
    case TYPE_CHAR:
        if (o.right.c == 0) RunError("PFunction_IDiv", "division by zero");
        // The division is done as int, so -128 / -1 gives 128, which narrows back to -128.
        o.left.c = static_cast<int8_t>(o.left.c / o.right.c);
        break;
    default: RunError("PFunction_IDiv", "bad operand types");
    }
    Finish(stack);
}

void Mod(ScriptStack &stack) {
    Operands o = Binary(stack);
    // No promotion takes place: both sides are truncated to int, so 7.9 and 3 leave 1.
    ConvertValue(o.left, TYPE_INT, "PFunction_IMod");
    ConvertValue(o.right, TYPE_INT, "PFunction_IMod");
    if (o.right.i == 0) RunError("PFunction_IMod", "division by zero");
    // A remainder by -1 is zero for every int, and answering directly avoids the overflow of
    // INT32_MIN % -1. Otherwise the result takes the left operand's sign, so -7 and 3 leave -1.
    o.left.i = o.right.i == -1 ? 0 : o.left.i % o.right.i;
    Finish(stack);
}

// The result is an int even when both operands were chars. An opcode other than OP_AND and OP_OR
// is carried out as exclusive or.
void Bitwise(ScriptStack &stack, uint8_t op) {
    Operands o = Binary(stack);
    ConvertValue(o.left, TYPE_INT, "bitwise");
    ConvertValue(o.right, TYPE_INT, "bitwise");
    switch (op) {
    case OP_AND: o.left.i &= o.right.i; break;
    case OP_OR: o.left.i |= o.right.i; break;
    default: o.left.i ^= o.right.i; break;
    }
    Finish(stack);
}

void Shift(ScriptStack &stack, uint8_t op) {
    Operands o = Binary(stack);
    ConvertValue(o.right, TYPE_INT, "shift");
    // The left operand is not converted, because the result keeps its type: a shifted char stays a
    // char.
    if (o.left.type != TYPE_INT && o.left.type != TYPE_CHAR) RunError("shift", "bad operand type");
    const int32_t value = o.left.type == TYPE_INT ? o.left.i : o.left.c;
    // Read as unsigned, a negative amount becomes a huge one and falls under the tests for 32 or
    // more.
    const uint32_t amount = static_cast<uint32_t>(o.right.i);
    int32_t result;
    // C++ leaves shifts by 32 or more undefined, so they are answered directly: 0 to the left, the
    // sign repeated to the right. Shifting left as unsigned lets bits fall off the top, and -8
    // shifted right by 1 gives -4.
    if (op == OP_SHL) result = amount >= 32 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(value) << amount);
    else result = amount >= 32 ? (value < 0 ? -1 : 0) : value >> amount;
    if (o.left.type == TYPE_INT) o.left.i = result;
    else o.left.c = static_cast<int8_t>(result);
    Finish(stack);
}

void BitNot(ScriptStack &stack) {
    NeedValues(stack, 1);
    ScriptValue &v = stack.Top();
    // The type is kept, so 5 becomes -6 both as an int and as a char.
    if (v.type == TYPE_INT) v.i = ~v.i;
    else if (v.type == TYPE_CHAR) v.c = static_cast<int8_t>(~v.c);
    else RunError("bitwise not", "bad operand type");
}

void LogicalNot(ScriptStack &stack) {
    NeedValues(stack, 1);
    ScriptValue &v = stack.Top();
    switch (v.type) {
    case TYPE_INT:
    case TYPE_BINARY:
    // The bits are tested as they stand and the type stays, so the negation of a resource is still
    // typed as a resource, holding 0 or 1.
    case TYPE_RESOURCE: v.bits = v.bits == 0 ? 1 : 0; break;
    case TYPE_CHAR: v.c = v.c == 0 ? 1 : 0; break;
    default:
        // Floats and strings are judged as ints: 0.5 truncates to 0 and so gives 1, as does text
        // without digits. Dates also end up as ints.
        ConvertValue(v, TYPE_INT, "logical not");
        v.i = v.i == 0 ? 1 : 0;
        break;
    }
}

void Logical(ScriptStack &stack, uint8_t op) {
    Operands o = Binary(stack);
    // Both operands are already on the stack, so nothing is short-circuited here. An int is
    // reduced to its low byte before the test, unlike in Condition, which tests the whole int.
    ConvertValue(o.left, TYPE_CHAR, "logical");
    ConvertValue(o.right, TYPE_CHAR, "logical");
    const bool result = op == OP_LAND ? (o.left.c != 0 && o.right.c != 0) : (o.left.c != 0 || o.right.c != 0);
    o.left.c = result ? 1 : 0;
    Finish(stack);
}

void Compare(ScriptStack &stack, uint8_t op) {
    Operands o = Binary(stack);
    const bool equality = op == OP_EQ || op == OP_NE;
    int order;  // <0, 0, >0
    switch (PromoteOperands(o.left, o.right, "compare")) {
    // The second comparison yields 0 or 1, which completes the three-way order.
    case TYPE_INT: order = o.left.i < o.right.i ? -1 : o.left.i > o.right.i; break;
    case TYPE_FLOAT:
        // NaN is neither below, above nor equal to anything.
        if (o.left.f != o.left.f || o.right.f != o.right.f) {
            // Only OP_NE holds for NaN. The return skips the common ending, because SetResult has
            // already taken the right operand off.
            SetResult(stack, ScriptValue::Char(op == OP_NE ? 1 : 0));
            return;
        }
        order = o.left.f < o.right.f ? -1 : o.left.f > o.right.f;
        break;
    case TYPE_CHAR: order = o.left.c < o.right.c ? -1 : o.left.c > o.right.c; break;
    // Text is compared byte by byte, also when a number was promoted to it: 9 against "10"
    // compares "9" with "10" and comes out greater.
    case TYPE_STRING: order = std::strcmp(TextOf(o.left), TextOf(o.right)); break;
    case TYPE_DATE: order = 0; break;  // dates always compare equal
    case TYPE_BINARY:
    case TYPE_RESOURCE:
        // Handles can be equal or different but have no order, so the four ordering operators are
        // refused.
        if (!equality) RunError("compare", "bad operand types");
        order = o.left.bits == o.right.bits ? 0 : 1;
        break;
    default: RunError("compare", "bad operand types");
    }
    bool result;
    switch (op) {
    case OP_LT: result = order < 0; break;
    case OP_GT: result = order > 0; break;
    case OP_LE: result = order <= 0; break;
    case OP_GE: result = order >= 0; break;
    case OP_EQ: result = order == 0; break;
    default: result = order != 0; break;
    }
    // The result is a char whatever the operands were, and both of them are released on the way.
    SetResult(stack, ScriptValue::Char(result ? 1 : 0));
}

void Cast(ScriptStack &stack, uint8_t type) {
    NeedValues(stack, 1);
    ConvertValue(stack.Top(), type, "cast");
}

bool Condition(ScriptStack &stack) {
    NeedValues(stack, 1);
    ScriptValue &v = stack.Top();
    switch (v.type) {
    case TYPE_INT:
    case TYPE_FLOAT:
    case TYPE_CHAR:
    case TYPE_BINARY:
    // A float is truncated first, so 0.5 counts as false.
    case TYPE_RESOURCE: ConvertValue(v, TYPE_INT, "condition"); break;
    default: RunError("condition", "bad condition type");
    }
    // The value is an int by now and owns nothing, so lowering the count is enough. Its slot can
    // still be read through v because nothing has been pushed since.
    --stack.count;
    return v.i != 0;
}

namespace {

// Whether value (already of the selector's type) matches the selector by the '==' rules.
bool Equal(const ScriptValue &selector, const ScriptValue &value) {
    switch (selector.type) {
    case TYPE_INT:
    case TYPE_BINARY:
    case TYPE_RESOURCE: return selector.bits == value.bits;
    // A NaN selector matches no case.
    case TYPE_FLOAT: return selector.f == value.f;
    case TYPE_CHAR: return selector.c == value.c;
    case TYPE_STRING: return std::strcmp(TextOf(selector), TextOf(value)) == 0;
    // Agrees with Compare, where dates are equal to each other.
    case TYPE_DATE: return true;
    default: RunError("case", "bad selector type");
    }
}

// low <= selector <= high, by the selector's type.
bool Between(const ScriptValue &low, const ScriptValue &selector, const ScriptValue &high) {
    switch (selector.type) {
    case TYPE_INT:
    case TYPE_RESOURCE: {
        // Resource handles are ordered as signed ints here, although Compare refuses to order
        // them.
        const int32_t l = static_cast<int32_t>(low.bits), s = static_cast<int32_t>(selector.bits),
                      h = static_cast<int32_t>(high.bits);
        return l <= s && s <= h;
    }
    case TYPE_BINARY: return low.bin <= selector.bin && selector.bin <= high.bin;
    case TYPE_FLOAT: return low.f <= selector.f && selector.f <= high.f;
    case TYPE_CHAR: return low.c <= selector.c && selector.c <= high.c;
    case TYPE_STRING:
        // Both ends are included, in the same byte order as Compare uses. A range whose low end
        // lies above its high end matches nothing.
        return std::strcmp(TextOf(low), TextOf(selector)) <= 0 && std::strcmp(TextOf(selector), TextOf(high)) <= 0;
    case TYPE_DATE: return true;
    default: RunError("case range", "bad selector type");
    }
}

}  // namespace

bool CaseMatches(ScriptStack &stack) {
    NeedValues(stack, 2);
    ScriptValue &value = stack.values[stack.count - 1];
    const ScriptValue &selector = stack.values[stack.count - 2];
    // The case value takes the selector's type instead of being promoted by rank, so an int
    // selector of 1 matches a case value of 1.9.
    ConvertValue(value, selector.type, "case");
    const bool match = Equal(selector, value);
    ReleaseValue(value);
    // Only the case value leaves; the selector stays on the stack for the next test.
    --stack.count;
    return match;
}

bool RangeMatches(ScriptStack &stack) {
    NeedValues(stack, 3);
    ScriptValue &high = stack.values[stack.count - 1];
    ScriptValue &low = stack.values[stack.count - 2];
    const ScriptValue &selector = stack.values[stack.count - 3];
    // Both bounds take the selector's type before the comparison, so for an int selector the range
    // 1.5 to 2.5 becomes 1 to 2.
    ConvertValue(high, selector.type, "case range");
    ConvertValue(low, selector.type, "case range");
    const bool match = Between(low, selector, high);
    ReleaseValue(high);
    ReleaseValue(low);
    stack.count -= 2;
    return match;
}

void PushVar(CallFrame &frame, const uint8_t *operand) {
    ScriptStack &stack = *frame.stack;
    NeedRoom(stack);
    ScriptValue v;
    // The first operand byte names the variable's block and type, and the next two hold its index.
    // Without an element on the stack, the offset is 0.
    FetchVar(frame, v, operand[0], ReadU16(operand + 1), 0, true);
    stack.values[stack.count++] = v;
}

void PushVarIndexed(CallFrame &frame, const uint8_t *operand) {
    ScriptStack &stack = *frame.stack;
    NeedValues(stack, 1);
    const int32_t element = ElementIndex(stack.Top());
    ScriptValue v;
    FetchVar(frame, v, operand[0], ReadU16(operand + 1), element, true);
    // The fetched value replaces the index in the same slot, so the depth is unchanged and no room
    // check is needed.
    stack.values[stack.count - 1] = v;  // the element index was an int: nothing to free
}

namespace {

// Both a zero handle and a handle without an object end in a panic, so the caller can use the
// returned pointer without a test.
ScriptResource *ResourceForRead(uint32_t handle) {
    if (handle == 0) Panic("I_XCHAR", "ArrayResource NULL", SOURCE_INSTRS, 1127);
    ScriptResource *object = ScriptResource::FromHandle(handle);
    if (!object) Panic("I_XCHAR", "ArrayResource invalid (id!=RES_ID)", SOURCE_INSTRS, 1132);
    return object;
}

}  // namespace

void ReadKeyed(CallFrame &frame, const uint8_t *operand) {
    ScriptStack &stack = *frame.stack;
    constexpr size_t varAt = FormBytes("getkey");  // the flag byte stands right before it
    const bool withElement = operand[varAt - 1] == FLAG_ELEMENT;
    const int taken = withElement ? 2 : 1;
    NeedValues(stack, taken);
    ScriptValue &key = stack.values[stack.count - 1];
    // The key is on top and the element index, when the flag asks for one, lies just below it.
    const int32_t element = withElement ? ElementIndex(stack.values[stack.count - 2]) : 0;
    ScriptValue var;
    // Here var is only looked at and is not released afterwards, unlike the values fetched for the
    // stack.
    FetchVar(frame, var, operand[varAt], ReadU16(operand + varAt + 1), element, false);

    ScriptValue result;
    bool push = true;
    switch (var.type) {
    case TYPE_STRING: {
        ConvertValue(key, TYPE_INT, "indexed read");
        const char *text = TextOf(var);
        const int32_t length = static_cast<int32_t>(std::strlen(text));
        // An index equal to the length is allowed and reads the terminating zero: index 3 of "abc"
        // gives a char of 0.
        if (key.i < 0 || key.i > length) RunError("indexed read", "index outside the string");
        result = ScriptValue::Char(static_cast<int8_t>(text[key.i]));
        break;
    }
    case TYPE_BINARY:
    case TYPE_RESOURCE: {
        ScriptResource *object = ResourceForRead(var.bits);
        result = ScriptValue::Void();
        if (!object->GetProperty(stack, &result, &key)) RunError("indexed read", "resource refused the read");
        break;
    }
    default: push = false; break;
    }
    // The key is in use until the result is ready, so it and the element index are dropped only
    // now.
    stack.DropTo(stack.count - taken);
    if (push) stack.values[stack.count++] = result;  // room: the key has just left
}

// Returns the number of operand bytes, which depends on the form, so that the caller can step over
// them. The stored value stays on the stack.
int Store(CallFrame &frame, const uint8_t *operand) {
    ScriptStack &stack = *frame.stack;
    const bool keyed = operand[0] == STORE_KEYED;
    // The var operand follows the form bytes; the flag byte stands right before it.
    constexpr size_t KEYED_VAR_AT = FormBytes("setkey"), PLAIN_VAR_AT = FormBytes("store");
    const size_t varAt = keyed ? KEYED_VAR_AT : PLAIN_VAR_AT;
    const bool withElement = operand[varAt - 1] == FLAG_ELEMENT;
    const uint8_t var = operand[varAt];
    const int32_t index = ReadU16(operand + varAt + 1);
    // From the top down the stack holds the key, the element index and the value, the first two
    // only when present. With both, the value lies at count - 3.
    const int taken = (keyed ? 1 : 0) + (withElement ? 1 : 0);
    NeedValues(stack, taken + 1);
    const int32_t element = withElement ? ElementIndex(stack.values[stack.count - 1 - (keyed ? 1 : 0)]) : 0;
    ScriptValue &value = stack.values[stack.count - 1 - taken];
    VarBlock &block = BlockOf(frame, var);
    const int type = VarType(var);

    if (!keyed) {
        StoreVar(block, type, value, index + element);
    } else {
        ScriptValue &key = stack.values[stack.count - 1];
        const int32_t at = index + element;
        const VarSlot slot = VarSlotOf(type);
        // The branches below index the block's arrays directly, so the combined index has to be
        // checked first.
        if (slot == SLOT_NONE || at < 0 || at >= block.counts[slot]) RunError("indexed store", "bad variable");
        if (type == TYPE_BINARY || type == TYPE_RESOURCE) {
            const uint32_t handle = type == TYPE_BINARY ? block.binaries[at] : block.resources[at];
            ScriptResource *object = handle ? ScriptResource::FromHandle(handle) : nullptr;
            if (!object) RunError("indexed store", "no resource");
            if (!object->SetProperty(stack, &key, &value)) RunError("indexed store", "resource refused the write");
        } else if (type == TYPE_STRING) {
            ConvertValue(key, TYPE_INT, "indexed store");
            // The conversion happens in the stack slot, so the value left there afterwards is a
            // char.
            ConvertValue(value, TYPE_CHAR, "indexed store");
            // A reference to the variable's own pointer, so that the grown text can replace the
            // old one.
            char *&text = block.strings[at];
            // The empty string is shared between values, so it must be neither written to nor
            // freed here.
            if (text == ScriptEmptyString() || !text) RunError("indexed store", "store into the shared empty string");
            if (key.i < 0) RunError("indexed store", "negative index");
            const size_t length = std::strlen(text);
            const size_t k = static_cast<size_t>(key.i);
            if (k < length) {
                text[k] = static_cast<char>(value.c);
            } else {
                // The new text has k + 1 characters, so k itself must stay below the limit.
                if (k >= MAX_STRING_LENGTH) RunError("indexed store", "string too long");
                // Writing at index 4 of "ab" allocates five characters, copies two, puts spaces at
                // 2 and 3 and the new char at 4. The old text is freed only after it has been
                // copied.
                char *grown = ScriptStrAlloc(k + 1);
                std::memcpy(grown, text, length);
                std::memset(grown + length, ' ', k - length);
                grown[k] = static_cast<char>(value.c);
                ScriptStrFree(text);
                text = grown;
            }
        } else {
            RunError("indexed store", "variable cannot be indexed");
        }
    }
    stack.DropTo(stack.count - taken);
    return keyed ? OperandBytes("setkey") : OperandBytes("store");
}

void Increment(CallFrame &frame, const uint8_t *operand, int delta) {
    VarBlock &block = BlockOf(frame, operand[0]);
    const VarSlot slot = VarSlotOf(VarType(operand[0]));
    // The index is read as signed here, whereas Store reads it as unsigned, so the check has to
    // cover negative values too.
    const int32_t index = ReadI16(operand + 1);
    if (slot == SLOT_NONE || index < 0 || index >= block.counts[slot]) RunError("increment", "bad variable");
    switch (slot) {
    case SLOT_INT: block.ints[index] = block.ints[index] + delta; break;
    case SLOT_FLOAT: block.floats[index] += delta; break;
    // Narrowing wraps the char: 127 plus 1 gives -128.
    case SLOT_CHAR: block.chars[index] = static_cast<int8_t>(block.chars[index] + delta); break;
    default: RunError("increment", "bad variable type");
    }
}

void PushFunctionRef(CallFrame &frame, const uint8_t *operand) {
    ScriptStack &stack = *frame.stack;
    NeedRoom(stack);
    const uint16_t index = ReadU16(operand);
    const int16_t selector = ReadI16(operand + 2);
    const CModule *module = frame.module;
    if (selector != 0) {
        // Selector 0 means the frame's own module; imports are numbered from 1, hence the
        // subtraction below.
        if (selector < 1 || selector > static_cast<int>(module->imports.size())) RunError("F", "no such import");
        module = module->imports[selector - 1];
    }
    // The module's index goes above the low 16 bits and the function's index fills them: module 2,
    // function 5 gives 131077.
    stack.values[stack.count++] = ScriptValue::Int((module->index << 16) + index);
}

int PushConstant(ScriptStack &stack, const uint8_t *operand) {
    NeedRoom(stack);
    ScriptValue v;
    int length;
    switch (operand[0]) {
    case TYPE_INT: v = ScriptValue::Int(static_cast<int32_t>(ReadU32(operand + 1))); length = OperandBytes("const.i"); break;
    case TYPE_DATE: v = ScriptValue::Date(ReadU32(operand + 1)); length = OperandBytes("const.d"); break;
    case TYPE_FLOAT: {
        // The low half of the double comes first. The bits are assembled as an integer and copied
        // over, which keeps their exact pattern.
        const uint64_t bits = ReadU32(operand + 1) | (static_cast<uint64_t>(ReadU32(operand + 5)) << 32);
        double d;
        std::memcpy(&d, &bits, 8);
        v = ScriptValue::Float(d);
        length = OperandBytes("const.f");
        break;
    }
    case TYPE_CHAR: v = ScriptValue::Char(static_cast<int8_t>(operand[1])); length = OperandBytes("const.c"); break;
    default: RunError("constant", "bad constant type");
    }
    stack.values[stack.count++] = v;
    return length;
}

void Return(CallFrame &frame) {
    ScriptStack &stack = *frame.stack;
    const int32_t base = frame.stackBase;
    const uint8_t type = frame.function->returnType;
    if (type == TYPE_VOID) {
        stack.DropTo(base);
        return;
    }
    if (stack.count <= base) RunError("Casting return value", "no return value");
    // This shortcut also avoids converting a value that already has the declared type.
    if (stack.count == base + 1 && stack.values[base].type == type) return;  // in place already
    // Everything between the base and the top value is released and overwritten with a plain int,
    // so no slot keeps a pointer to freed text. With base 4 and count 7, slots 4 and 5 are cleared
    // and slot 6 moves down to 4.
    for (int32_t k = base; k < stack.count - 1; ++k) {
        ReleaseValue(stack.values[k]);
        stack.values[k] = ScriptValue::Int(0);
    }
    // The value is moved, not copied: the old top slot falls outside the count and must not be
    // released.
    stack.values[base] = stack.values[stack.count - 1];
    stack.count = base + 1;
    // The conversion comes last, when the result is the only value left above the base.
    ConvertValue(stack.values[base], type, "Casting return value");
}

}  // namespace script::instr
