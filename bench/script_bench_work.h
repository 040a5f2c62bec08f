#pragma once
// The work of the script benchmark, shared with the test that checks its results: the
// assembly of the functions timed (an integer loop, a float loop, recursive calls, string
// concatenation, a loop calling a trivial native, an event callback) and that native.

#include "script/apientry.h"
#include "script/scriptstack.h"

namespace scriptbench {

inline const char *const SCRIPT = R"(
module "Bench"
global int kills
native int Trivial()

function int IntLoop(int n)
    local int i
    local int sum
    push.i 0
    store i
    store sum
    drop
loop:
    load i
    load n
    lt
    jf done
    load sum
    load i
    add
    store sum
    drop
    inc i
    jmp loop
done:
    load sum
    ret
end

function float FloatLoop(int n)
    local int i
    local float x
    push.i 0
    store i
    store x
    drop
loop:
    load i
    load n
    lt
    jf done
    load x
    push.f 1.0001
    mul
    push.f 0.5
    add
    store x
    drop
    inc i
    jmp loop
done:
    load x
    ret
end

function int Fib(int n)
    load n
    push.i 2
    lt
    jf more
    load n
    ret
more:
    load n
    push.i 1
    sub
    call Fib
    load n
    push.i 2
    sub
    call Fib
    add
    ret
end

function int Concat(int n)
    local int i
    local string s
    push.i 0
    store i
    drop
    str ""
    store s
    drop
loop:
    load i
    load n
    lt
    jf done
    load s
    str "x"
    add
    store s
    drop
    inc i
    jmp loop
done:
    load i
    ret
end

function int NativeLoop(int n)
    local int i
    local int sum
    push.i 0
    store i
    store sum
    drop
loop:
    load i
    load n
    lt
    jf done
    load sum
    call Trivial
    add
    store sum
    drop
    inc i
    jmp loop
done:
    load sum
    ret
end

function int OnDestroyed(resource ship, int how)
    load how
    push.i 2
    eq
    jf other
    inc kills
other:
    load kills
    push.i 1000000000
    ge
    jf keep
    push.i 1
    ret
keep:
    push.i 0
    ret
end
)";

inline void Trivial(script::ScriptStack &stack, const script::ApiEntry &) { stack.Push(script::ScriptValue::Int(1)); }

inline const script::ApiEntry API[] = {{"Trivial", Trivial, 0}, {nullptr, nullptr, 0}};

}  // namespace scriptbench
