#include "exception_frame.h"

#include <windows.h>

// GCC for 32-bit Windows has no __try/__except, so the frame is built by hand the way the
// platform expects it: an EXCEPTION_REGISTRATION_RECORD on the stack, linked in at fs:[0] for
// as long as the body runs. When the filter chooses the handler, the handler routine unwinds the
// frames inside (RtlUnwind, which also unlinks them) and then continues on the guarded call's own
// stack frame, as a compiled __except block does; the dispatcher's stack below is abandoned.
//
// Stack of the guarded call while the body runs (ebp = the guarded call's frame pointer):
//   ebp + 16  handler        ebp + 12  context        ebp + 8  body
//   ebp - 4   ebx            ebp - 8   esi            ebp - 12 edi
//   ebp - 16  record.Handler ebp - 20  record.Next    <- fs:[0] and esp
// So the record lies at ebp - 20, and the landing code finds everything from ebp.

extern "C" {
int __cdecl orrery_guarded_call(int (*body)(void *), void *context, int (*handler)());
EXCEPTION_DISPOSITION __cdecl orrery_frame_handler(EXCEPTION_RECORD *record, void *frame,
                                                   CONTEXT *registers, void *dispatcher);
}

namespace {
const int RecordBelowFramePointer = 20;
}

asm(
    ".text\n"
    ".globl _orrery_guarded_call\n"
    ".def _orrery_guarded_call; .scl 2; .type 32; .endef\n"
    "_orrery_guarded_call:\n"
    "    .cfi_startproc\n"
    "    pushl %ebp\n"
    "    .cfi_def_cfa_offset 8\n"
    "    .cfi_offset %ebp, -8\n"
    "    movl %esp, %ebp\n"
    "    .cfi_def_cfa_register %ebp\n"
    "    pushl %ebx\n"
    "    pushl %esi\n"
    "    pushl %edi\n"
    "    .cfi_offset %ebx, -12\n"
    "    .cfi_offset %esi, -16\n"
    "    .cfi_offset %edi, -20\n"
    "    pushl $_orrery_frame_handler\n"
    "    pushl %fs:0\n"
    "    movl %esp, %fs:0\n"
    "    pushl 12(%ebp)\n"
    "    call *8(%ebp)\n"
    "    addl $4, %esp\n"
    "orrery_frame_leave:\n"
    "    movl (%esp), %ecx\n"
    "    movl %ecx, %fs:0\n"
    "    addl $8, %esp\n"
    "    popl %edi\n"
    "    popl %esi\n"
    "    popl %ebx\n"
    "    popl %ebp\n"
    "    .cfi_def_cfa %esp, 4\n"
    "    ret\n"
    // Entered from the handler routine with esp = the record and ebp = the frame pointer above.
    // As in a compiled __except block, the handler runs outside this frame: the chain is set to
    // what it was before the guarded call (whatever the dispatcher left at fs:[0]), so that an
    // exception in the handler goes to the frames outside instead of back here.
    "    .cfi_def_cfa %ebp, 8\n"
    ".globl _orrery_frame_landing\n"
    "_orrery_frame_landing:\n"
    "    movl (%esp), %ecx\n"
    "    movl %ecx, %fs:0\n"
    "    call *16(%ebp)\n"
    "    jmp orrery_frame_leave\n"
    "    .cfi_endproc\n");

extern "C" EXCEPTION_DISPOSITION __cdecl orrery_frame_handler(EXCEPTION_RECORD *record, void *frame,
                                                              CONTEXT *registers, void *)
{
    // Called again while an outer handler unwinds: there is nothing of ours to clean up.
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;

    EXCEPTION_POINTERS pointers = {record, registers};
    LONG answer = UnhandledExceptionFilter(&pointers);
    if (answer == EXCEPTION_CONTINUE_EXECUTION)
        return ExceptionContinueExecution;
    if (answer != EXCEPTION_EXECUTE_HANDLER)
        return ExceptionContinueSearch;

    RtlUnwind(frame, nullptr, record, nullptr);
    asm volatile("movl %0, %%esp\n\t"
                 "leal %c1(%0), %%ebp\n\t"
                 "jmp _orrery_frame_landing"
                 :
                 : "r"(frame), "i"(RecordBelowFramePointer));
    __builtin_unreachable();
}

int RunInExceptionFrame(int (*body)(void *context), void *context, int (*handler)())
{
    return orrery_guarded_call(body, context, handler);
}
