/* consolectrlc.exe CUE PROGRAM ARG...: test scaffolding for the Windows
 * tests, never shipped. Runs PROGRAM on a console of its own, and once the
 * file CUE exists, presses Ctrl+C on that console the way Windows does when
 * the user presses it: the console sends CTRL_C_EVENT to every process
 * attached to it. Ends with PROGRAM's exit code (255 when it cannot run it).
 * PROGRAM's standard output and error are this program's. */
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

/* This program stays to report PROGRAM's end. */
static BOOL WINAPI keepRunning(DWORD event)
{
    (void)event;
    return TRUE;
}

/* Appends one argument to a command line, quoted as the C runtime reads it. */
static void appendArgument(wchar_t *line, size_t size, const wchar_t *argument)
{
    size_t length = wcslen(line);
    if (length > 0 && length + 1 < size)
        line[length++] = L' ';
    if (length + 1 < size)
        line[length++] = L'"';
    size_t backslashes = 0;
    for (const wchar_t *c = argument; *c && length + 2 < size; ++c) {
        if (*c == L'\\') {
            ++backslashes;
        } else {
            /* Backslashes before a quote are doubled, and the quote escaped. */
            if (*c == L'"') {
                for (size_t i = 0; i <= backslashes && length + 2 < size; ++i)
                    line[length++] = L'\\';
            }
            backslashes = 0;
        }
        line[length++] = *c;
    }
    for (size_t i = 0; i < backslashes && length + 2 < size; ++i)
        line[length++] = L'\\';
    line[length++] = L'"';
    line[length] = 0;
}

static HANDLE inheritable(DWORD which)
{
    HANDLE handle = GetStdHandle(which);
    if (handle != NULL && handle != INVALID_HANDLE_VALUE)
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return handle;
}

int wmain(int argc, wchar_t *argv[])
{
    if (argc < 3) {
        fputws(L"usage: consolectrlc CUE PROGRAM ARG...\n", stderr);
        return 255;
    }
    static wchar_t line[32768];
    for (int i = 2; i < argc; ++i)
        appendArgument(line, sizeof line / sizeof line[0], argv[i]);

    /* The handles given to this program, before a console of its own
     * replaces them. */
    STARTUPINFOW startup = {.cb = sizeof startup, .dwFlags = STARTF_USESTDHANDLES};
    startup.hStdInput = inheritable(STD_INPUT_HANDLE);
    startup.hStdOutput = inheritable(STD_OUTPUT_HANDLE);
    startup.hStdError = inheritable(STD_ERROR_HANDLE);

    /* A console that this program and PROGRAM alone are attached to, with
     * Ctrl+C switched on, as a program started from a console window has it. */
    FreeConsole();
    if (!AllocConsole()) {
        fwprintf(stderr, L"consolectrlc: no console (error %lu)\n", GetLastError());
        return 255;
    }
    SetConsoleCtrlHandler(NULL, FALSE);
    SetConsoleCtrlHandler(keepRunning, TRUE);

    PROCESS_INFORMATION process;
    if (!CreateProcessW(NULL, line, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
        fwprintf(stderr, L"consolectrlc: cannot run %ls (error %lu)\n", argv[2], GetLastError());
        return 255;
    }
    CloseHandle(process.hThread);

    while (GetFileAttributesW(argv[1]) == INVALID_FILE_ATTRIBUTES) {
        if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0)
            break;
    }
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT && !GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        fwprintf(stderr, L"consolectrlc: Ctrl+C not sent (error %lu)\n", GetLastError());
        TerminateProcess(process.hProcess, 255);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 255;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return (int)code;
}
