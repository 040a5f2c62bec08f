#pragma once
// The instruction handlers that the interpreter calls for everything but its fast paths. Each
// works on the top of the stack in place and takes its operands off only once it has succeeded,
// so a run error leaves every string owned by the stack.

#include <cstdint>

namespace script {

struct CallFrame;
struct ScriptStack;

namespace instr {

void Add(ScriptStack &stack);
void Sub(ScriptStack &stack);
void Mul(ScriptStack &stack);
void Div(ScriptStack &stack);
void Mod(ScriptStack &stack);
void Bitwise(ScriptStack &stack, uint8_t op);  // '&', '|', '^'
void Shift(ScriptStack &stack, uint8_t op);    // 'b', 'j'
void BitNot(ScriptStack &stack);
void LogicalNot(ScriptStack &stack);
void Logical(ScriptStack &stack, uint8_t op);  // 'A', 'O'
void Compare(ScriptStack &stack, uint8_t op);  // '<', '>', 'k', 'n', 'e', 'x'
void Cast(ScriptStack &stack, uint8_t type);

// 'i': pops the condition; true when it holds.
bool Condition(ScriptStack &stack);
// 'B': pops the case value; true when it matches the selector below it.
bool CaseMatches(ScriptStack &stack);
// 'd': pops high and low; true when the selector lies between them.
bool RangeMatches(ScriptStack &stack);

// 'V' and 'I' at the var operand.
void PushVar(CallFrame &frame, const uint8_t *operand);
void PushVarIndexed(CallFrame &frame, const uint8_t *operand);
// 'U' with its flag byte and var operand.
void ReadKeyed(CallFrame &frame, const uint8_t *operand);
// 's' with its operands; returns the length of the operands.
int Store(CallFrame &frame, const uint8_t *operand);
// '}' and '{' at the var operand.
void Increment(CallFrame &frame, const uint8_t *operand, int delta);
// 'F' at its operands.
void PushFunctionRef(CallFrame &frame, const uint8_t *operand);
// 'C' at its type byte; returns the length of the operands.
int PushConstant(ScriptStack &stack, const uint8_t *operand);
// 'r': leaves the result at the frame's base (the frame itself is popped by the caller).
void Return(CallFrame &frame);

// Pushes needing room for one more value; a full stack is a run error.
void NeedRoom(const ScriptStack &stack);
// Needs n values on the stack; fewer is a run error.
void NeedValues(const ScriptStack &stack, int n);

}  // namespace instr
}  // namespace script
