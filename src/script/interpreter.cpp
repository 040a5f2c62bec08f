// The interpreter loop: fetch an opcode, execute it on the current frame and its stack, move
// on. Integer operands take the short paths written out here; everything else goes to the
// handlers of instructions.cpp. Calls, returns and spawns leave the inner loop so that the
// outer loop picks up whichever frame and context run next. Operand lengths come from the
// instruction table.

#include <cstring>

#include "script/instructions.h"
#include "script/opcodes.h"
#include "script/panic.h"
#include "script/varblock.h"
#include "script/vmachine.h"

namespace script {

class Interpreter {
public:
    // Runs frame until it calls, returns or spawns.
    static void Execute(VMachine &vm, ScriptContext &context, CallFrame &frame);
};

namespace {

inline void SetFastResult(ScriptValue &v, int32_t result) { v.i = result; }
inline void SetFastResult(ScriptValue &v, double result) { v.f = result; }
inline void SetFastResult(ScriptValue &v, bool result) {
    v.type = TYPE_CHAR;
    v.f = 0;
    v.c = result ? 1 : 0;
}

// The short path of the arithmetic and compare operators: on two ints or two floats, op of the
// two payloads replaces both operands (an arithmetic result keeps their type, a comparison
// becomes the char 0 or 1). Any other pair, or fewer than two values: false, nothing done, and
// the instruction's handler takes the general path with its promotions and errors.
template <typename Op>
inline bool NumericFastPath(ScriptStack &s, Op op) {
    if (s.count < 2) return false;
    ScriptValue &left = s.values[s.count - 2];
    const ScriptValue &right = s.values[s.count - 1];
    if (left.type == TYPE_INT && right.type == TYPE_INT) SetFastResult(left, op(left.i, right.i));
    else if (left.type == TYPE_FLOAT && right.type == TYPE_FLOAT) SetFastResult(left, op(left.f, right.f));
    else return false;
    --s.count;
    return true;
}

// Where the operands of these forms start, after their form bytes.
constexpr size_t IF_OFFSET_AT = FormBytes("jf");
constexpr size_t SPAWN_INDEX_AT = FormBytes("spawn");
constexpr size_t STORE_VAR_AT = FormBytes("store");

}  // namespace

void Interpreter::Execute(VMachine &vm, ScriptContext &context, CallFrame &frame) {
    ScriptStack &s = *frame.stack;
    const uint8_t *pc = frame.pc;
    for (;;) {
        const uint8_t op = *pc++;
        switch (op) {
        case OP_PUSH_INT:
            instr::NeedRoom(s);
            s.values[s.count++] = ScriptValue::Int(static_cast<int32_t>(ReadU32(pc)));
            pc += OperandBytes(OP_PUSH_INT);
            break;
        case OP_PUSH_BYTE:
            instr::NeedRoom(s);
            s.values[s.count++] = ScriptValue::Int(static_cast<int8_t>(pc[0]));
            pc += OperandBytes(OP_PUSH_BYTE);
            break;
        case OP_PUSH_CHAR:
            instr::NeedRoom(s);
            s.values[s.count++] = ScriptValue::Char(static_cast<int8_t>(pc[0]));
            pc += OperandBytes(OP_PUSH_CHAR);
            break;
        case OP_PUSH_FLOAT: {
            instr::NeedRoom(s);
            const uint64_t bits = ReadU32(pc) | (static_cast<uint64_t>(ReadU32(pc + 4)) << 32);
            double d;
            std::memcpy(&d, &bits, 8);
            s.values[s.count++] = ScriptValue::Float(d);
            pc += OperandBytes(OP_PUSH_FLOAT);
            break;
        }
        case OP_CONST: pc += instr::PushConstant(s, pc); break;
        case OP_STRING: {
            instr::NeedRoom(s);
            const size_t length = std::strlen(reinterpret_cast<const char *>(pc));
            s.values[s.count++] = ScriptValue::String(ScriptStrDupN(reinterpret_cast<const char *>(pc), length));
            pc += length + OperandBytes(OP_STRING);
            break;
        }
        case OP_VAR: {
            // Int locals and globals are read in place; everything else through FetchVar.
            const uint8_t var = pc[0];
            const int32_t index = ReadU16(pc + 1);
            if (var == (VAR_LOCAL | TYPE_INT) && index < frame.locals.counts[SLOT_INT] && s.count < ScriptStack::CAPACITY) {
                s.values[s.count++] = ScriptValue::Int(frame.locals.ints[index]);
            } else if (var == (VAR_LOCAL | TYPE_FLOAT) && index < frame.locals.counts[SLOT_FLOAT] &&
                       s.count < ScriptStack::CAPACITY) {
                s.values[s.count++] = ScriptValue::Float(frame.locals.floats[index]);
            } else {
                instr::PushVar(frame, pc);
            }
            pc += OperandBytes(OP_VAR);
            break;
        }
        case OP_VAR_INDEXED: instr::PushVarIndexed(frame, pc); pc += OperandBytes(OP_VAR_INDEXED); break;
        case OP_READ_KEY: instr::ReadKeyed(frame, pc); pc += OperandBytes(OP_READ_KEY); break;
        case OP_STORE: {
            const bool keyed = pc[0] == STORE_KEYED;
            const uint8_t var = pc[STORE_VAR_AT];
            const int32_t index = ReadU16(pc + STORE_VAR_AT + 1);
            if (!keyed && pc[0] != FLAG_ELEMENT && var == (VAR_LOCAL | TYPE_INT) && s.count >= 1 &&
                s.values[s.count - 1].type == TYPE_INT && index < frame.locals.counts[SLOT_INT]) {
                frame.locals.ints[index] = s.values[s.count - 1].i;
                pc += OperandBytes("store");
            } else if (!keyed && pc[0] != FLAG_ELEMENT && var == (VAR_LOCAL | TYPE_FLOAT) && s.count >= 1 &&
                       s.values[s.count - 1].type == TYPE_FLOAT && index < frame.locals.counts[SLOT_FLOAT]) {
                frame.locals.floats[index] = s.values[s.count - 1].f;
                pc += OperandBytes("store");
            } else {
                pc += instr::Store(frame, pc);
            }
            break;
        }
        case OP_INC: instr::Increment(frame, pc, 1); pc += OperandBytes(OP_INC); break;
        case OP_DEC: instr::Increment(frame, pc, -1); pc += OperandBytes(OP_DEC); break;
        case OP_DROP: s.DropTo(frame.stackBase); break;

        case OP_ADD: if (!NumericFastPath(s, [](auto l, auto r) { return l + r; })) instr::Add(s); break;
        case OP_SUB: if (!NumericFastPath(s, [](auto l, auto r) { return l - r; })) instr::Sub(s); break;
        case OP_MUL: if (!NumericFastPath(s, [](auto l, auto r) { return l * r; })) instr::Mul(s); break;
        case OP_DIV: instr::Div(s); break;
        case OP_MOD: instr::Mod(s); break;
        case OP_AND:
        case OP_OR:
        case OP_XOR: instr::Bitwise(s, op); break;
        case OP_SHL:
        case OP_SHR: instr::Shift(s, op); break;
        case OP_NOT: instr::BitNot(s); break;
        case OP_LNOT: instr::LogicalNot(s); break;
        case OP_LAND:
        case OP_LOR: instr::Logical(s, op); break;
        case OP_LT: if (!NumericFastPath(s, [](auto l, auto r) { return l < r; })) instr::Compare(s, op); break;
        case OP_GT: if (!NumericFastPath(s, [](auto l, auto r) { return l > r; })) instr::Compare(s, op); break;
        case OP_LE: if (!NumericFastPath(s, [](auto l, auto r) { return l <= r; })) instr::Compare(s, op); break;
        case OP_GE: if (!NumericFastPath(s, [](auto l, auto r) { return l >= r; })) instr::Compare(s, op); break;
        case OP_EQ: if (!NumericFastPath(s, [](auto l, auto r) { return l == r; })) instr::Compare(s, op); break;
        case OP_NE: if (!NumericFastPath(s, [](auto l, auto r) { return l != r; })) instr::Compare(s, op); break;

        case OP_IF: {
            bool holds;
            if (s.count >= 1 && s.values[s.count - 1].type == TYPE_CHAR) {
                holds = s.values[--s.count].c != 0;
            } else {
                holds = instr::Condition(s);
            }
            if (holds) {
                pc += OperandBytes(OP_IF);
            } else {
                if (--vm.stepsLeft_ < 0) vm.StepLimitReached();
                pc = pc + IF_OFFSET_AT + ReadU16(pc + IF_OFFSET_AT);
            }
            break;
        }
        case OP_JUMP:
            if (--vm.stepsLeft_ < 0) vm.StepLimitReached();
            pc = pc + ReadI16(pc);
            break;
        case OP_CASE:
            if (instr::CaseMatches(s)) {
                pc += OperandBytes(OP_CASE);
            } else {
                if (--vm.stepsLeft_ < 0) vm.StepLimitReached();
                pc = pc + ReadI16(pc);
            }
            break;
        case OP_CASE_RANGE:
            if (instr::RangeMatches(s)) {
                pc += OperandBytes(OP_CASE_RANGE);
            } else {
                if (--vm.stepsLeft_ < 0) vm.StepLimitReached();
                pc = pc + ReadI16(pc);
            }
            break;
        case OP_CAST: instr::Cast(s, pc[0]); pc += OperandBytes(OP_CAST); break;

        case OP_CALL:
            if (--vm.stepsLeft_ < 0) vm.StepLimitReached();
            frame.pc = pc + OperandBytes(OP_CALL);
            vm.CallFunction(context, 0, ReadI16(pc));
            return;
        case OP_RETURN:
            frame.pc = pc;
            instr::Return(frame);
            vm.PopFrame(context);
            return;
        case OP_SPAWN:
            if (pc[0] != SPAWN_SUBOP) {
                pc += OperandBytes("tnop");
                break;
            }
            if (--vm.stepsLeft_ < 0) vm.StepLimitReached();
            frame.pc = pc + OperandBytes("spawn");
            vm.Spawn(context, ReadU16(pc + SPAWN_INDEX_AT));
            return;
        case OP_FUNCREF: instr::PushFunctionRef(frame, pc); pc += OperandBytes(OP_FUNCREF); break;

        default:
            frame.pc = pc - 1;
            RunError("Run", "illegal instruction");
        }
    }
}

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
