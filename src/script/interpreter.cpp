// The interpreter loop: fetch an opcode, execute it on the current frame and its stack, move
// on. Integer operands take the short paths written out here; everything else goes to the
// handlers of instructions.cpp. Calls and returns go on in the same loop with the frame the
// context runs next; spawns, the end of the context and a change of context leave it to the
// outer loop. Operand lengths come from the instruction table.

#include <cstring>

#include "script/fusedcode.h"
#include "script/instructions.h"
#include "script/opcodes.h"
#include "script/panic.h"
#include "script/varblock.h"
#include "script/vmachine.h"

namespace script {

class Interpreter {
public:
    // Runs the context from frame on, through its calls and returns, until it spawns, finishes,
    // or hands over to another context or stack.
    static void Execute(VMachine &vm, ScriptContext &context, CallFrame &frame);

private:
    static CallFrame *EnterNumeric(VMachine &vm, ScriptContext &context, ScriptStack &s, const ScriptValue *top,
                                   CModule *module, const FunctionDef &f);
};

namespace {

// The double of a 'push.f' operand: its low word first.
inline double ReadF64(const uint8_t *p) {
    const uint64_t bits = ReadU32(p) | (static_cast<uint64_t>(ReadU32(p + 4)) << 32);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

inline void SetFastResult(ScriptValue &v, int32_t result) { v.i = result; }
inline void SetFastResult(ScriptValue &v, double result) { v.f = result; }
inline void SetFastResult(ScriptValue &v, bool result) {
    v.type = TYPE_CHAR;
    v.f = 0;
    v.c = result ? 1 : 0;
}

// The short path of the arithmetic and compare operators (the fast lambda of Execute): on two
// ints or two floats, op of the two payloads replaces both operands (an arithmetic result
// keeps their type, a comparison becomes the char 0 or 1). Any other pair, or fewer than two
// values, takes the instruction's handler with its promotions and errors.
// Where the operands of these forms start, after their form bytes.
constexpr size_t IF_OFFSET_AT = FormBytes("jf");
constexpr size_t SPAWN_INDEX_AT = FormBytes("spawn");
constexpr size_t STORE_VAR_AT = FormBytes("store");
// Where the operands of a fused sequence stand from its first byte.
constexpr size_t AT_LOAD2 = LEN_LOAD;                   // the second load or constant
constexpr size_t AFTER_LL = 2 * LEN_LOAD;               // after load, load
constexpr size_t AFTER_LK = LEN_LOAD + LEN_PUSH_INT;    // after load, push.i
constexpr size_t STORE_INDEX = FormBytes("store") + 2;  // a store's local index from its opcode

}  // namespace

// Dispatch: under GCC and clang every handler ends in its own jump through a table of label
// addresses (threaded code, which the branch predictor follows per instruction); elsewhere a
// switch in a loop. The stack count lives in a local while the fast paths run and goes back to
// the stack before anything else may look at it: the handlers of instructions.cpp, a run error,
// and every way out.
#if defined(__GNUC__) || defined(__clang__)
#define VM_THREADED 1
#else
#define VM_THREADED 0
#endif

#if VM_THREADED
#define VM_CASE(code) L_##code:
#define VM_DEFAULT L_ILLEGAL:
#define VM_NEXT() goto *labels[*pc++]
#define VM_FALLBACK(code) goto L_##code
#else
#define VM_CASE(code) case code:
#define VM_DEFAULT default:
#define VM_NEXT() goto next
#define VM_FALLBACK(code) \
    do {                  \
        op = code;        \
        goto dispatch;    \
    } while (0)
#endif

// Runs a handler of instructions.cpp on the stack with its count up to date.
#define VM_SLOW(call)                          \
    do {                                       \
        s.count = static_cast<int32_t>(sp - v); \
        call;                                  \
        sp = v + s.count;                      \
    } while (0)

// A call of a script function whose parameters are all ints and floats, given values of their
// own types at the top of the stack (top one past the last): entered as CallFunction would (a
// cleared frame, the arguments stored in order), the new frame returned; the caller takes the
// arguments off the stack. Null, with nothing changed, for any other call.
CallFrame *Interpreter::EnterNumeric(VMachine &vm, ScriptContext &context, ScriptStack &s,
                                      const ScriptValue *top, CModule *module, const FunctionDef &f) {
    const int32_t params = f.paramCount;
    if (!f.numericParams || top - s.values < params || context.stack != &s) return nullptr;
    const ScriptValue *args = top - params;
    for (int32_t k = 0; k < params; ++k)
        if (args[k].type != f.paramTypes[k]) return nullptr;
    CallFrame *callee = vm.NewFrame();
    if (!callee->locals.ReuseCleared(f.locals)) callee->locals.Allocate(f.locals, true);
    callee->function = &f;
    callee->pc = f.exec.data();
    callee->caller = context.frame;
    callee->context = &context;
    callee->module = module;
    callee->stack = &s;
    callee->stackBase = static_cast<int32_t>(args - s.values);
    context.frame = callee;
    int32_t ints = 0, floats = 0;
    for (int32_t k = 0; k < params; ++k) {
        if (args[k].type == TYPE_INT) callee->locals.ints[ints++] = args[k].i;
        else callee->locals.floats[floats++] = args[k].f;
    }
    return callee;
}

void Interpreter::Execute(VMachine &vm, ScriptContext &context, CallFrame &entry) {
    CallFrame *frame = &entry;
    ScriptStack &s = *frame->stack;
    ScriptValue *const v = s.values;
    ScriptValue *const end = v + ScriptStack::CAPACITY;
    ScriptValue *sp = v + s.count;  // one past the top value
    const uint8_t *pc = frame->pc;
    // The frame's locals keep their storage while the frame runs.
    int32_t *intLocals = nullptr;
    double *floatLocals = nullptr;
    int32_t intLocalCount = 0, floatLocalCount = 0;
    ScriptValue *base = v;  // the frame's stack base, where 'drop' stops
    auto bind = [&] {
        base = v + (frame->stackBase < 0 ? 0 : frame->stackBase);
        intLocals = frame->locals.ints;
        floatLocals = frame->locals.floats;
        intLocalCount = frame->locals.counts[SLOT_INT];
        floatLocalCount = frame->locals.counts[SLOT_FLOAT];
    };
    bind();
    // After a call or a return: the frame the context runs now goes on here when it is one of
    // this context on the same stack (what VMachine::Run would start next); false leaves it
    // to Run.
    auto resume = [&] {
        CallFrame *next = context.frame;
        if (vm.current_ != &context || !next || next->stack != &s) return false;
        frame = next;
        pc = frame->pc;
        sp = v + s.count;
        bind();
        return true;
    };
    auto needRoom = [&] {
        if (sp >= end) {
            s.count = static_cast<int32_t>(sp - v);
            instr::NeedRoom(s);
        }
    };
    // The arithmetic and compare short path on two ints or two floats (see NumericFastPath).
    auto fast = [&](auto op) {
        if (sp - v < 2) return false;
        ScriptValue &left = sp[-2];
        const ScriptValue &right = sp[-1];
        if (left.type == TYPE_INT && right.type == TYPE_INT) SetFastResult(left, op(left.i, right.i));
        else if (left.type == TYPE_FLOAT && right.type == TYPE_FLOAT) SetFastResult(left, op(left.f, right.f));
        else return false;
        --sp;
        return true;
    };
    // A jump not taken by 'jf' (the condition was false): one step, then the jump.
    auto jumpIfFalse = [&](bool holds) {
        if (holds) {
            pc += OperandBytes(OP_IF);
            return;
        }
        if (--vm.stepsLeft_ < 0) {
            s.count = static_cast<int32_t>(sp - v);
            vm.StepLimitReached();
        }
        pc = pc + IF_OFFSET_AT + ReadU16(pc + IF_OFFSET_AT);
    };
    // A comparison of two ints or two floats followed by 'jf' decides the jump at once: the
    // char it would leave is the condition that 'jf' takes off again.
    auto compareAndJump = [&](auto op) {
        if (*pc != OP_IF || sp - v < 2) return false;
        const ScriptValue &left = sp[-2];
        const ScriptValue &right = sp[-1];
        bool holds;
        if (left.type == TYPE_INT && right.type == TYPE_INT) holds = op(left.i, right.i);
        else if (left.type == TYPE_FLOAT && right.type == TYPE_FLOAT) holds = op(left.f, right.f);
        else return false;
        sp -= 2;
        ++pc;
        jumpIfFalse(holds);
        return true;
    };
    // 'store' is mostly followed by 'drop': done here, without the dispatch in between.
    auto dropAfterStore = [&] {
        if (*pc != OP_DROP) return;
        ++pc;
        const int32_t to = frame->stackBase < 0 ? 0 : frame->stackBase;
        while (sp > v + to) ReleaseValue(*--sp);
    };
    uint8_t op = 0;

#if VM_THREADED
    static void *labels[256];
    static bool labelsReady = false;
    if (!labelsReady) {
        for (void *&l : labels) l = &&L_ILLEGAL;
#define VM_LABEL(code) labels[code] = &&L_##code;
        VM_LABEL(OP_PUSH_INT) VM_LABEL(OP_PUSH_BYTE) VM_LABEL(OP_PUSH_CHAR) VM_LABEL(OP_PUSH_FLOAT)
        VM_LABEL(OP_CONST) VM_LABEL(OP_STRING) VM_LABEL(OP_VAR) VM_LABEL(OP_VAR_INDEXED) VM_LABEL(OP_READ_KEY)
        VM_LABEL(OP_STORE) VM_LABEL(OP_INC) VM_LABEL(OP_DEC) VM_LABEL(OP_DROP) VM_LABEL(OP_ADD) VM_LABEL(OP_SUB)
        VM_LABEL(OP_MUL) VM_LABEL(OP_DIV) VM_LABEL(OP_MOD) VM_LABEL(OP_AND) VM_LABEL(OP_OR) VM_LABEL(OP_XOR)
        VM_LABEL(OP_SHL) VM_LABEL(OP_SHR) VM_LABEL(OP_NOT) VM_LABEL(OP_LNOT) VM_LABEL(OP_LAND) VM_LABEL(OP_LOR)
        VM_LABEL(OP_LT) VM_LABEL(OP_GT) VM_LABEL(OP_LE) VM_LABEL(OP_GE) VM_LABEL(OP_EQ) VM_LABEL(OP_NE)
        VM_LABEL(OP_IF) VM_LABEL(OP_JUMP) VM_LABEL(OP_CASE) VM_LABEL(OP_CASE_RANGE) VM_LABEL(OP_CAST)
        VM_LABEL(OP_CALL) VM_LABEL(OP_RETURN) VM_LABEL(OP_SPAWN) VM_LABEL(OP_FUNCREF)
#define VM_COMPARE_LABELS(NAME) VM_LABEL(FUSED_##NAME##_LOCALS_JF) VM_LABEL(FUSED_##NAME##_CONST_JF)
        VM_COMPARE_LABELS(LT) VM_COMPARE_LABELS(GT) VM_COMPARE_LABELS(LE) VM_COMPARE_LABELS(GE)
        VM_COMPARE_LABELS(EQ) VM_COMPARE_LABELS(NE)
#define VM_ARITHMETIC_LABELS(NAME)                                                                        \
    VM_LABEL(FUSED_##NAME##_LOCALS_STORE) VM_LABEL(FUSED_##NAME##_CONST_STORE) VM_LABEL(FUSED_##NAME##_LOCALS) \
    VM_LABEL(FUSED_##NAME##_CONST) VM_LABEL(FUSED_##NAME##_FLOAT_CONST) VM_LABEL(FUSED_##NAME##_TOP_FLOAT_STORE) \
    VM_LABEL(FUSED_##NAME##_TOP_FLOAT) VM_LABEL(FUSED_##NAME##_TOP_INT)
        VM_ARITHMETIC_LABELS(ADD) VM_ARITHMETIC_LABELS(SUB) VM_ARITHMETIC_LABELS(MUL)
        VM_LABEL(FUSED_INC_JUMP)
#undef VM_ARITHMETIC_LABELS
#undef VM_COMPARE_LABELS
#undef VM_LABEL
        labelsReady = true;
    }
    VM_NEXT();
#else
next:
    op = *pc++;
dispatch:
    switch (op) {
#endif

    VM_CASE(OP_PUSH_INT)
        needRoom();
        *sp++ = ScriptValue::Int(static_cast<int32_t>(ReadU32(pc)));
        pc += OperandBytes(OP_PUSH_INT);
        VM_NEXT();
    VM_CASE(OP_PUSH_BYTE)
        needRoom();
        *sp++ = ScriptValue::Int(static_cast<int8_t>(pc[0]));
        pc += OperandBytes(OP_PUSH_BYTE);
        VM_NEXT();
    VM_CASE(OP_PUSH_CHAR)
        needRoom();
        *sp++ = ScriptValue::Char(static_cast<int8_t>(pc[0]));
        pc += OperandBytes(OP_PUSH_CHAR);
        VM_NEXT();
    VM_CASE(OP_PUSH_FLOAT)
        needRoom();
        *sp++ = ScriptValue::Float(ReadF64(pc));
        pc += OperandBytes(OP_PUSH_FLOAT);
        VM_NEXT();
    VM_CASE(OP_CONST) {
        int length = 0;
        VM_SLOW(length = instr::PushConstant(s, pc));
        pc += length;
        VM_NEXT();
    }
    VM_CASE(OP_STRING) {
        needRoom();
        const size_t length = std::strlen(reinterpret_cast<const char *>(pc));
        *sp++ = ScriptValue::String(ScriptStrDupN(reinterpret_cast<const char *>(pc), length));
        pc += length + OperandBytes(OP_STRING);
        VM_NEXT();
    }
    VM_CASE(OP_VAR) {
        // Int and float locals and int globals are read in place; everything else through
        // FetchVar.
        const uint8_t var = pc[0];
        const int32_t index = ReadU16(pc + 1);
        if (var == (VAR_LOCAL | TYPE_INT) && index < intLocalCount && sp < end) {
            *sp++ = ScriptValue::Int(intLocals[index]);
        } else if (var == (VAR_LOCAL | TYPE_FLOAT) && index < floatLocalCount && sp < end) {
            *sp++ = ScriptValue::Float(floatLocals[index]);
        } else if (const VarBlock *g = frame->context->globals;
                   var == TYPE_INT && g && index < g->counts[SLOT_INT] && sp < end) {
            *sp++ = ScriptValue::Int(g->ints[index]);
        } else {
            VM_SLOW(instr::PushVar(*frame, pc));
        }
        pc += OperandBytes(OP_VAR);
        VM_NEXT();
    }
    VM_CASE(OP_VAR_INDEXED)
        VM_SLOW(instr::PushVarIndexed(*frame, pc));
        pc += OperandBytes(OP_VAR_INDEXED);
        VM_NEXT();
    VM_CASE(OP_READ_KEY)
        VM_SLOW(instr::ReadKeyed(*frame, pc));
        pc += OperandBytes(OP_READ_KEY);
        VM_NEXT();
    VM_CASE(OP_STORE) {
        const bool plain = pc[0] != STORE_KEYED && pc[0] != FLAG_ELEMENT;
        const uint8_t var = pc[STORE_VAR_AT];
        const int32_t index = ReadU16(pc + STORE_VAR_AT + 1);
        if (plain && var == (VAR_LOCAL | TYPE_INT) && sp > v && sp[-1].type == TYPE_INT && index < intLocalCount) {
            intLocals[index] = sp[-1].i;
            pc += OperandBytes("store");
            dropAfterStore();
        } else if (plain && var == (VAR_LOCAL | TYPE_FLOAT) && sp > v && sp[-1].type == TYPE_FLOAT &&
                   index < floatLocalCount) {
            floatLocals[index] = sp[-1].f;
            pc += OperandBytes("store");
            dropAfterStore();
        } else {
            int length = 0;
            VM_SLOW(length = instr::Store(*frame, pc));
            pc += length;
        }
        VM_NEXT();
    }
    VM_CASE(OP_INC) {
        const int32_t index = ReadI16(pc + 1);
        if (pc[0] == (VAR_LOCAL | TYPE_INT) && index >= 0 && index < intLocalCount) {
            intLocals[index] = intLocals[index] + 1;
        } else if (VarBlock *g = frame->context->globals; pc[0] == TYPE_INT && g && index >= 0 && index < g->counts[SLOT_INT]) {
            g->ints[index] = g->ints[index] + 1;
        } else {
            VM_SLOW(instr::Increment(*frame, pc, 1));
        }
        pc += OperandBytes(OP_INC);
        VM_NEXT();
    }
    VM_CASE(OP_DEC) {
        const int32_t index = ReadI16(pc + 1);
        if (pc[0] == (VAR_LOCAL | TYPE_INT) && index >= 0 && index < intLocalCount) {
            intLocals[index] = intLocals[index] - 1;
        } else {
            VM_SLOW(instr::Increment(*frame, pc, -1));
        }
        pc += OperandBytes(OP_DEC);
        VM_NEXT();
    }
    VM_CASE(OP_DROP) {
        const int32_t to = frame->stackBase < 0 ? 0 : frame->stackBase;
        while (sp > v + to) ReleaseValue(*--sp);
        VM_NEXT();
    }

    VM_CASE(OP_ADD)
        if (!fast([](auto l, auto r) { return l + r; })) VM_SLOW(instr::Add(s));
        VM_NEXT();
    VM_CASE(OP_SUB)
        if (!fast([](auto l, auto r) { return l - r; })) VM_SLOW(instr::Sub(s));
        VM_NEXT();
    VM_CASE(OP_MUL)
        if (!fast([](auto l, auto r) { return l * r; })) VM_SLOW(instr::Mul(s));
        VM_NEXT();
    VM_CASE(OP_DIV)
        VM_SLOW(instr::Div(s));
        VM_NEXT();
    VM_CASE(OP_MOD)
        VM_SLOW(instr::Mod(s));
        VM_NEXT();
    VM_CASE(OP_AND)
    VM_CASE(OP_OR)
    VM_CASE(OP_XOR)
        VM_SLOW(instr::Bitwise(s, pc[-1]));
        VM_NEXT();
    VM_CASE(OP_SHL)
    VM_CASE(OP_SHR)
        VM_SLOW(instr::Shift(s, pc[-1]));
        VM_NEXT();
    VM_CASE(OP_NOT)
        VM_SLOW(instr::BitNot(s));
        VM_NEXT();
    VM_CASE(OP_LNOT)
        VM_SLOW(instr::LogicalNot(s));
        VM_NEXT();
    VM_CASE(OP_LAND)
    VM_CASE(OP_LOR)
        VM_SLOW(instr::Logical(s, pc[-1]));
        VM_NEXT();
    VM_CASE(OP_LT) {
        const auto cmp = [](auto l, auto r) { return l < r; };
        if (!compareAndJump(cmp) && !fast(cmp)) VM_SLOW(instr::Compare(s, OP_LT));
        VM_NEXT();
    }
    VM_CASE(OP_GT) {
        const auto cmp = [](auto l, auto r) { return l > r; };
        if (!compareAndJump(cmp) && !fast(cmp)) VM_SLOW(instr::Compare(s, OP_GT));
        VM_NEXT();
    }
    VM_CASE(OP_LE) {
        const auto cmp = [](auto l, auto r) { return l <= r; };
        if (!compareAndJump(cmp) && !fast(cmp)) VM_SLOW(instr::Compare(s, OP_LE));
        VM_NEXT();
    }
    VM_CASE(OP_GE) {
        const auto cmp = [](auto l, auto r) { return l >= r; };
        if (!compareAndJump(cmp) && !fast(cmp)) VM_SLOW(instr::Compare(s, OP_GE));
        VM_NEXT();
    }
    VM_CASE(OP_EQ) {
        const auto cmp = [](auto l, auto r) { return l == r; };
        if (!compareAndJump(cmp) && !fast(cmp)) VM_SLOW(instr::Compare(s, OP_EQ));
        VM_NEXT();
    }
    VM_CASE(OP_NE) {
        const auto cmp = [](auto l, auto r) { return l != r; };
        if (!compareAndJump(cmp) && !fast(cmp)) VM_SLOW(instr::Compare(s, OP_NE));
        VM_NEXT();
    }

    VM_CASE(OP_IF) {
        bool holds;
        if (sp > v && sp[-1].type == TYPE_CHAR) {
            holds = (--sp)->c != 0;
        } else {
            VM_SLOW(holds = instr::Condition(s));
        }
        jumpIfFalse(holds);
        VM_NEXT();
    }
    VM_CASE(OP_JUMP)
        if (--vm.stepsLeft_ < 0) {
            s.count = static_cast<int32_t>(sp - v);
            vm.StepLimitReached();
        }
        pc = pc + ReadI16(pc);
        VM_NEXT();
    VM_CASE(OP_CASE) {
        bool matches;
        VM_SLOW(matches = instr::CaseMatches(s));
        if (matches) {
            pc += OperandBytes(OP_CASE);
        } else {
            if (--vm.stepsLeft_ < 0) vm.StepLimitReached();
            pc = pc + ReadI16(pc);
        }
        VM_NEXT();
    }
    VM_CASE(OP_CASE_RANGE) {
        bool matches;
        VM_SLOW(matches = instr::RangeMatches(s));
        if (matches) {
            pc += OperandBytes(OP_CASE_RANGE);
        } else {
            if (--vm.stepsLeft_ < 0) vm.StepLimitReached();
            pc = pc + ReadI16(pc);
        }
        VM_NEXT();
    }
    VM_CASE(OP_CAST)
        VM_SLOW(instr::Cast(s, pc[0]));
        pc += OperandBytes(OP_CAST);
        VM_NEXT();

    VM_CASE(OP_CALL) {
        s.count = static_cast<int32_t>(sp - v);
        if (--vm.stepsLeft_ < 0) vm.StepLimitReached();
        frame->pc = pc + OperandBytes(OP_CALL);
        const int32_t index = ReadI16(pc);
        CModule *module = context.module;
        if (index >= 0 && index < static_cast<int32_t>(module->functions.size())) {
            const FunctionDef &f = module->functions[index];
            if (CallFrame *callee = EnterNumeric(vm, context, s, sp, module, f)) {
                sp -= f.paramCount;
                s.count = static_cast<int32_t>(sp - v);
                frame = callee;
                pc = callee->pc;
                bind();
                VM_NEXT();
            }
        }
        vm.CallFunction(context, 0, index);
        if (!resume()) return;
        VM_NEXT();
    }
    VM_CASE(OP_RETURN) {
        s.count = static_cast<int32_t>(sp - v);
        frame->pc = pc;
        // An int or float result already in place, back to a caller of the same module on
        // this stack: the frame goes back to the pool here.
        CallFrame *caller = frame->caller;
        const uint8_t type = frame->function->returnType;
        if (caller && caller->module == frame->module && caller->stack == &s && vm.current_ == &context &&
            (type == TYPE_INT || type == TYPE_FLOAT) && sp - v == frame->stackBase + 1 && sp[-1].type == type) {
            context.frame = caller;
            frame->locals.Release();
            vm.framePool_.emplace_back(frame);
            frame = caller;
            pc = frame->pc;
            bind();
            VM_NEXT();
        }
        instr::Return(*frame);
        vm.PopFrame(context);
        if (!resume()) return;
        VM_NEXT();
    }
    VM_CASE(OP_SPAWN)
        if (pc[0] != SPAWN_SUBOP) {
            pc += OperandBytes("tnop");
            VM_NEXT();
        }
        s.count = static_cast<int32_t>(sp - v);
        if (--vm.stepsLeft_ < 0) vm.StepLimitReached();
        frame->pc = pc + OperandBytes("spawn");
        vm.Spawn(context, ReadU16(pc + SPAWN_INDEX_AT));
        return;
    VM_CASE(OP_FUNCREF)
        VM_SLOW(instr::PushFunctionRef(*frame, pc));
        pc += OperandBytes(OP_FUNCREF);
        VM_NEXT();

    // The fused sequences (see fusedcode.h): p is the sequence's first byte, its operands stand
    // at their places after it. Each first makes sure that the instructions one by one would
    // neither fail nor leave the stack otherwise (room for every push, a 'drop' that takes only
    // what the sequence pushed); any other state runs the first instruction as it stands.

#define VM_COMPARE_JUMP(NAME, OPER)                                                              \
    VM_CASE(FUSED_##NAME##_LOCALS_JF) {                                                          \
        const uint8_t *p = pc - 1;                                                               \
        if (end - sp < 2) VM_FALLBACK(OP_VAR);                                                   \
        const bool holds = intLocals[ReadU16(p + 2)] OPER intLocals[ReadU16(p + AT_LOAD2 + 2)];  \
        pc = p + AFTER_LL + LEN_OPERATOR + 1;                                                    \
        jumpIfFalse(holds);                                                                      \
        VM_NEXT();                                                                               \
    }                                                                                            \
    VM_CASE(FUSED_##NAME##_CONST_JF) {                                                           \
        const uint8_t *p = pc - 1;                                                               \
        if (end - sp < 2) VM_FALLBACK(OP_VAR);                                                   \
        const bool holds = intLocals[ReadU16(p + 2)] OPER static_cast<int32_t>(ReadU32(p + AT_LOAD2 + 1)); \
        pc = p + AFTER_LK + LEN_OPERATOR + 1;                                                    \
        jumpIfFalse(holds);                                                                      \
        VM_NEXT();                                                                               \
    }
    VM_COMPARE_JUMP(LT, <)
    VM_COMPARE_JUMP(GT, >)
    VM_COMPARE_JUMP(LE, <=)
    VM_COMPARE_JUMP(GE, >=)
    VM_COMPARE_JUMP(EQ, ==)
    VM_COMPARE_JUMP(NE, !=)
#undef VM_COMPARE_JUMP

#define VM_ARITHMETIC(NAME, OPER)                                                                \
    VM_CASE(FUSED_##NAME##_LOCALS_STORE) {                                                       \
        const uint8_t *p = pc - 1;                                                               \
        if (sp != base || end - sp < 2) VM_FALLBACK(OP_VAR);                                     \
        const int32_t l = intLocals[ReadU16(p + 2)], r = intLocals[ReadU16(p + AT_LOAD2 + 2)];   \
        intLocals[ReadU16(p + AFTER_LL + LEN_OPERATOR + STORE_INDEX)] = l OPER r;                \
        pc = p + AFTER_LL + LEN_OPERATOR + LEN_STORE + LEN_DROP;                                 \
        VM_NEXT();                                                                               \
    }                                                                                            \
    VM_CASE(FUSED_##NAME##_CONST_STORE) {                                                        \
        const uint8_t *p = pc - 1;                                                               \
        if (sp != base || end - sp < 2) VM_FALLBACK(OP_VAR);                                     \
        const int32_t l = intLocals[ReadU16(p + 2)], r = static_cast<int32_t>(ReadU32(p + AT_LOAD2 + 1)); \
        intLocals[ReadU16(p + AFTER_LK + LEN_OPERATOR + STORE_INDEX)] = l OPER r;                \
        pc = p + AFTER_LK + LEN_OPERATOR + LEN_STORE + LEN_DROP;                                 \
        VM_NEXT();                                                                               \
    }                                                                                            \
    VM_CASE(FUSED_##NAME##_LOCALS) {                                                             \
        const uint8_t *p = pc - 1;                                                               \
        if (end - sp < 2) VM_FALLBACK(OP_VAR);                                                   \
        const int32_t l = intLocals[ReadU16(p + 2)], r = intLocals[ReadU16(p + AT_LOAD2 + 2)];   \
        *sp++ = ScriptValue::Int(l OPER r);                                                      \
        pc = p + AFTER_LL + LEN_OPERATOR;                                                        \
        VM_NEXT();                                                                               \
    }                                                                                            \
    VM_CASE(FUSED_##NAME##_CONST) {                                                              \
        const uint8_t *p = pc - 1;                                                               \
        if (end - sp < 2) VM_FALLBACK(OP_VAR);                                                   \
        const int32_t l = intLocals[ReadU16(p + 2)], r = static_cast<int32_t>(ReadU32(p + AT_LOAD2 + 1)); \
        *sp++ = ScriptValue::Int(l OPER r);                                                      \
        pc = p + AFTER_LK + LEN_OPERATOR;                                                        \
        VM_NEXT();                                                                               \
    }                                                                                            \
    VM_CASE(FUSED_##NAME##_FLOAT_CONST) {                                                        \
        const uint8_t *p = pc - 1;                                                               \
        if (end - sp < 2) VM_FALLBACK(OP_VAR);                                                   \
        *sp++ = ScriptValue::Float(floatLocals[ReadU16(p + 2)] OPER ReadF64(p + AT_LOAD2 + 1));  \
        pc = p + LEN_LOAD + LEN_PUSH_FLOAT + LEN_OPERATOR;                                       \
        VM_NEXT();                                                                               \
    }                                                                                            \
    VM_CASE(FUSED_##NAME##_TOP_FLOAT_STORE) {                                                    \
        const uint8_t *p = pc - 1;                                                               \
        if (sp - base != 1 || sp >= end || sp[-1].type != TYPE_FLOAT) VM_FALLBACK(OP_PUSH_FLOAT); \
        --sp;                                                                                    \
        floatLocals[ReadU16(p + LEN_PUSH_FLOAT + LEN_OPERATOR + STORE_INDEX)] = sp->f OPER ReadF64(p + 1); \
        pc = p + LEN_PUSH_FLOAT + LEN_OPERATOR + LEN_STORE + LEN_DROP;                           \
        VM_NEXT();                                                                               \
    }                                                                                            \
    VM_CASE(FUSED_##NAME##_TOP_FLOAT) {                                                          \
        const uint8_t *p = pc - 1;                                                               \
        if (sp == v || sp >= end || sp[-1].type != TYPE_FLOAT) VM_FALLBACK(OP_PUSH_FLOAT);       \
        sp[-1].f = sp[-1].f OPER ReadF64(p + 1);                                                 \
        pc = p + LEN_PUSH_FLOAT + LEN_OPERATOR;                                                  \
        VM_NEXT();                                                                               \
    }                                                                                            \
    VM_CASE(FUSED_##NAME##_TOP_INT) {                                                            \
        const uint8_t *p = pc - 1;                                                               \
        if (sp == v || sp >= end || sp[-1].type != TYPE_INT) VM_FALLBACK(OP_PUSH_INT);           \
        sp[-1].i = sp[-1].i OPER static_cast<int32_t>(ReadU32(p + 1));                           \
        pc = p + LEN_PUSH_INT + LEN_OPERATOR;                                                    \
        VM_NEXT();                                                                               \
    }
    VM_ARITHMETIC(ADD, +)
    VM_ARITHMETIC(SUB, -)
    VM_ARITHMETIC(MUL, *)
#undef VM_ARITHMETIC

    VM_CASE(FUSED_INC_JUMP) {
        const uint8_t *p = pc - 1;
        int32_t &counter = intLocals[ReadI16(p + 2)];
        counter = counter + 1;
        if (--vm.stepsLeft_ < 0) {
            s.count = static_cast<int32_t>(sp - v);
            vm.StepLimitReached();
        }
        pc = p + LEN_INC + 1 + ReadI16(p + LEN_INC + 1);
        VM_NEXT();
    }

    VM_DEFAULT
        s.count = static_cast<int32_t>(sp - v);
        frame->pc = pc - 1;
        RunError("Run", "illegal instruction");
#if !VM_THREADED
    }
#endif
    (void)op;
}

#undef VM_SLOW
#undef VM_FALLBACK
#undef VM_NEXT
#undef VM_DEFAULT
#undef VM_CASE
#undef VM_THREADED

void VMachine::Run() {
    for (;;) {
        ScriptContext *context = current_;
        if (!context) return;
        if (CallFrame *frame = context->frame) {
            Interpreter::Execute(*this, *context, *frame);
            continue;
        }
        // A finished spawned context gives the machine back to its spawner; the context this
        // run was started for ends the run.
        ScriptContext *spawner = context->spawner;
        if (!spawner) return;
        ReleaseContext(context);
        current_ = spawner;
    }
}

}  // namespace script
