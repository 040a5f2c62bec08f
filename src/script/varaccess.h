#pragma once
// Reading and writing the variables that p-code names by block, type and index.

#include <cstdint>

#include "script/scriptvalue.h"

namespace script {

struct CallFrame;
class VarBlock;

// The block a var byte names: the context's globals (block bits 0) or the frame's locals (1);
// bits 2 and 3 are a run error.
VarBlock &BlockOf(CallFrame &frame, uint8_t var);

// Reads the variable of var's block and type at index + element into out; with copyString a
// string is duplicated, otherwise out shares the variable's text. A type without variables or
// an index outside the block is a run error.
void FetchVar(CallFrame &frame, ScriptValue &out, uint8_t var, int32_t index, int32_t element, bool copyString);

// Converts value in place to type ("Rval->Lval") and stores it at index of block; a string
// variable frees its old text and takes a copy (with takeString it takes value's own text and
// value is left holding the shared empty string). An index outside the block, or a type without
// variables, is a run error.
void StoreVar(VarBlock &block, int type, ScriptValue &value, int32_t index, bool takeString = false);

}  // namespace script
