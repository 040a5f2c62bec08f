/*
 * Moves values between script variables and ScriptValue records. A var byte gives both the block
 * and the type, the type selects one typed array, and the index is checked against that array's
 * count before any access. FetchVar may lend out a variable's text, while StoreVar always leaves
 * the variable with text of its own.
 */
#include "script/varaccess.h"

#include "script/conversion.h"
#include "script/opcodes.h"
#include "script/panic.h"
#include "script/scriptcontext.h"
#include "script/varblock.h"

namespace script {

VarBlock &BlockOf(CallFrame &frame, uint8_t var) {
    switch (VarBlockBits(var)) {
    // The globals are reached through the context, so they follow the module whose code runs; the
    // locals sit in the frame itself.
    case 0: return *frame.context->globals;
    case 1: return frame.locals;
    default: RunError("variable", "bad variable block");
    }
}

void FetchVar(CallFrame &frame, ScriptValue &out, uint8_t var, int32_t index, int32_t element, bool copyString) {
    VarBlock &block = BlockOf(frame, var);
    const int type = VarType(var);
    const VarSlot slot = VarSlotOf(type);
    if (slot == SLOT_NONE) RunError("FetchVar", "bad variable type");
    // Index 4 with element 2 reads entry 6, which needs a count of at least 7.
    const int32_t i = index + element;
    if (i < 0 || i >= block.counts[slot]) RunError("FetchVar", "variable index out of range");
    // Clears all eight payload bytes, since most of the members written below are narrower.
    out.f = 0;
    out.type = static_cast<uint8_t>(type);
    switch (slot) {
    case SLOT_INT: out.i = block.ints[i]; break;
    case SLOT_FLOAT: out.f = block.floats[i]; break;
    case SLOT_STRING: out.s = copyString ? ScriptStrDup(block.strings[i]) : block.strings[i]; break;
    case SLOT_CHAR: out.c = block.chars[i]; break;
    case SLOT_DATE: out.date = block.dates[i]; break;
    case SLOT_BINARY: out.bin = block.binaries[i]; break;
    default: out.res = block.resources[i]; break;
    }
}

void StoreVar(VarBlock &block, int type, ScriptValue &value, int32_t index, bool takeString) {
    const VarSlot slot = VarSlotOf(type);
    if (slot == SLOT_NONE) RunError("Rval->Lval", "bad variable type");
    if (index < 0 || index >= block.counts[slot]) RunError("Rval->Lval", "variable index out of range");
    // The conversion must come before the switch, which reads the payload member that belongs to
    // the variable's type.
    ConvertValue(value, type, "Rval->Lval");
    switch (slot) {
    case SLOT_INT: block.ints[index] = value.i; break;
    case SLOT_FLOAT: block.floats[index] = value.f; break;
    case SLOT_STRING: {
        char *text;
        // A variable always receives a text of its own, even for the shared empty string.
        if (takeString && value.s && value.s != ScriptEmptyString()) {
            text = value.s;
            value.s = ScriptEmptyString();
        } else {
            // The copy is made before the old text is freed, because value may share that very
            // text after a FetchVar without copyString.
            text = ScriptStrDup(value.s ? value.s : "");
        }
        ScriptStrFree(block.strings[index]);
        block.strings[index] = text;
        break;
    }
    case SLOT_CHAR: block.chars[index] = value.c; break;
    case SLOT_DATE: block.dates[index] = value.date; break;
    case SLOT_BINARY: block.binaries[index] = value.bin; break;
    // Only the resource slot is left here, as SLOT_NONE was refused above.
    default: block.resources[index] = value.res; break;
    }
}

}  // namespace script
