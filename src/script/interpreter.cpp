// The interpreter loop: fetch an opcode, execute it on the current frame and its stack, move
// on. Integer operands take the short paths written out here; everything else goes to the
// handlers of instructions.cpp. Calls, returns and spawns leave the inner loop so that the
// outer loop picks up whichever frame and context run next.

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

inline bool BothInts(const ScriptStack &s) {
    return s.count >= 2 && s.values[s.count - 1].type == TYPE_INT && s.values[s.count - 2].type == TYPE_INT;
}

inline bool BothFloats(const ScriptStack &s) {
    return s.count >= 2 && s.values[s.count - 1].type == TYPE_FLOAT && s.values[s.count - 2].type == TYPE_FLOAT;
}

inline void PushChar(ScriptStack &s, bool v) {
    ScriptValue &left = s.values[s.count - 2];
    left.type = TYPE_CHAR;
    left.f = 0;
    left.c = v ? 1 : 0;
    --s.count;
}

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
            pc += 4;
            break;
        case OP_PUSH_BYTE:
            instr::NeedRoom(s);
            s.values[s.count++] = ScriptValue::Int(static_cast<int8_t>(pc[0]));
            pc += 1;
            break;
        case OP_PUSH_CHAR:
            instr::NeedRoom(s);
            s.values[s.count++] = ScriptValue::Char(static_cast<int8_t>(pc[0]));
            pc += 1;
            break;
        case OP_PUSH_FLOAT: {
            instr::NeedRoom(s);
            const uint64_t bits = ReadU32(pc) | (static_cast<uint64_t>(ReadU32(pc + 4)) << 32);
            double d;
            std::memcpy(&d, &bits, 8);
            s.values[s.count++] = ScriptValue::Float(d);
            pc += 8;
            break;
        }
        case OP_CONST: pc += 1 + instr::PushConstant(s, pc) - 1; break;
        case OP_STRING: {
            instr::NeedRoom(s);
            const size_t length = std::strlen(reinterpret_cast<const char *>(pc));
            s.values[s.count++] = ScriptValue::String(ScriptStrDupN(reinterpret_cast<const char *>(pc), length));
            pc += length + 1;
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
            pc += 3;
            break;
        }
        case OP_VAR_INDEXED: instr::PushVarIndexed(frame, pc); pc += 3; break;
        case OP_READ_KEY: instr::ReadKeyed(frame, pc); pc += 4; break;
        case OP_STORE: {
            const bool keyed = pc[0] == STORE_KEYED;
            const uint8_t var = pc[1];
            const int32_t index = ReadU16(pc + 2);
            if (!keyed && pc[0] != FLAG_ELEMENT && var == (VAR_LOCAL | TYPE_INT) && s.count >= 1 &&
                s.values[s.count - 1].type == TYPE_INT && index < frame.locals.counts[SLOT_INT]) {
                frame.locals.ints[index] = s.values[s.count - 1].i;
                pc += 4;
            } else if (!keyed && pc[0] != FLAG_ELEMENT && var == (VAR_LOCAL | TYPE_FLOAT) && s.count >= 1 &&
                       s.values[s.count - 1].type == TYPE_FLOAT && index < frame.locals.counts[SLOT_FLOAT]) {
                frame.locals.floats[index] = s.values[s.count - 1].f;
                pc += 4;
            } else {
                pc += instr::Store(frame, pc);
            }
            break;
        }
        case OP_INC: instr::Increment(frame, pc, 1); pc += 3; break;
        case OP_DEC: instr::Increment(frame, pc, -1); pc += 3; break;
        case OP_DROP: s.DropTo(frame.stackBase); break;

        case OP_ADD:
            if (BothInts(s)) {
                s.values[s.count - 2].i = s.values[s.count - 2].i + s.values[s.count - 1].i;
                --s.count;
            } else if (BothFloats(s)) {
                s.values[s.count - 2].f = s.values[s.count - 2].f + s.values[s.count - 1].f;
                --s.count;
            } else {
                instr::Add(s);
            }
            break;
        case OP_SUB:
            if (BothInts(s)) {
                s.values[s.count - 2].i = s.values[s.count - 2].i - s.values[s.count - 1].i;
                --s.count;
            } else if (BothFloats(s)) {
                s.values[s.count - 2].f = s.values[s.count - 2].f - s.values[s.count - 1].f;
                --s.count;
            } else {
                instr::Sub(s);
            }
            break;
        case OP_MUL:
            if (BothInts(s)) {
                s.values[s.count - 2].i = s.values[s.count - 2].i * s.values[s.count - 1].i;
                --s.count;
            } else if (BothFloats(s)) {
                s.values[s.count - 2].f = s.values[s.count - 2].f * s.values[s.count - 1].f;
                --s.count;
            } else {
                instr::Mul(s);
            }
            break;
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
        case OP_LT:
        case OP_GT:
        case OP_LE:
        case OP_GE:
        case OP_EQ:
        case OP_NE:
            if (BothInts(s)) {
                const int32_t l = s.values[s.count - 2].i, r = s.values[s.count - 1].i;
                bool v;
                switch (op) {
                case OP_LT: v = l < r; break;
                case OP_GT: v = l > r; break;
                case OP_LE: v = l <= r; break;
                case OP_GE: v = l >= r; break;
                case OP_EQ: v = l == r; break;
                default: v = l != r; break;
                }
                PushChar(s, v);
            } else {
                instr::Compare(s, op);
            }
            break;

        case OP_IF: {
            bool holds;
            if (s.count >= 1 && s.values[s.count - 1].type == TYPE_CHAR) {
                holds = s.values[--s.count].c != 0;
            } else {
                holds = instr::Condition(s);
            }
            if (holds) {
                pc += 3;
            } else {
                if (--vm.stepsLeft_ < 0) vm.StepLimitReached();
                pc = pc + 1 + ReadU16(pc + 1);
            }
            break;
        }
        case OP_JUMP:
            if (--vm.stepsLeft_ < 0) vm.StepLimitReached();
            pc = pc + ReadI16(pc);
            break;
        case OP_CASE:
            if (instr::CaseMatches(s)) {
                pc += 2;
            } else {
                if (--vm.stepsLeft_ < 0) vm.StepLimitReached();
                pc = pc + ReadI16(pc);
            }
            break;
        case OP_CASE_RANGE:
            if (instr::RangeMatches(s)) {
                pc += 2;
            } else {
                if (--vm.stepsLeft_ < 0) vm.StepLimitReached();
                pc = pc + ReadI16(pc);
            }
            break;
        case OP_CAST: instr::Cast(s, pc[0]); pc += 1; break;

        case OP_CALL:
            if (--vm.stepsLeft_ < 0) vm.StepLimitReached();
            frame.pc = pc + 2;
            vm.CallFunction(context, 0, ReadI16(pc));
            return;
        case OP_RETURN:
            frame.pc = pc;
            instr::Return(frame);
            vm.PopFrame(context);
            return;
        case OP_SPAWN:
            if (pc[0] != SPAWN_SUBOP) {
                pc += 1;
                break;
            }
            if (--vm.stepsLeft_ < 0) vm.StepLimitReached();
            frame.pc = pc + 4;
            vm.Spawn(context, ReadU16(pc + 2));
            return;
        case OP_FUNCREF: instr::PushFunctionRef(frame, pc); pc += 4; break;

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
