#pragma once

// Runs body(context) inside a structured exception frame on the calling thread, the frame a
// __try/__except would build. Its filter is UnhandledExceptionFilter, so the platform's own
// handling of unhandled exceptions decides first:
//   EXCEPTION_EXECUTE_HANDLER     the frames inside are unwound, handler() runs, and its result
//                                 is returned in place of body's;
//   EXCEPTION_CONTINUE_EXECUTION  execution resumes where the exception was raised;
//   EXCEPTION_CONTINUE_SEARCH     the exception goes on to the frames outside.
// Exceptions that a frame inside handles never reach the filter.
int RunInExceptionFrame(int (*body)(void *context), void *context, int (*handler)());
