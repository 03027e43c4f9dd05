# Each fixture under tests/checker and the reason it must fail for, as its
# failure says it. A rule of the checker that no fixture here breaks is a rule
# no test has seen at work.

# Records: a case's files, or any record's.
must_fail(calldivide/wrong_byte "wrong_byte.stdout: standard output")
must_fail(calldivide/trailing_space "trailing_space.stdout: standard output")
must_fail(calldivide/first_lines_only "first_lines_only.stdout: standard output")
must_fail(calldivide/wrong_ending "wrong_ending: how it ended")
must_fail(calldivide/stray_error "stray_error: standard error")

# Folders of cases.
must_fail(misspelt_program "trydivde names no program")
must_fail(misspelt_ending "not NAME.stdout or NAME.stdin in a program's folder")
must_fail(input_alone "a case's input without its NAME.stdout")
must_fail(no_cases "tests/checker/no_cases/throwspec/ holds no case of throwspec: add NAME.stdout there")

# A folder with a program that PROGRAMS does not list.
must_fail(unlisted_program "not_listed/main.cpp: not_listed is not in PROGRAMS")
# A test file that names no program and no test of the suite.
must_fail(unbuilt_test_file "nosuch_test.cpp: names no program")

# Pages: what a run shows.
must_fail(calldivide/screen_wrong_byte.md "the screen, from line 6 of the page on, differs")
must_fail(calldivide/screen_trailing_space.md "the screen, from line 7 of the page on, differs")
must_fail(calldivide/screen_line_more.md "the screen, from line 8 of the page on, differs")
must_fail(calldivide/ending_left_out.md "how it ended")
must_fail(calldivide/another_program.md "the block's command is '$ ./run trydivide'")
# A change that does not compile: the compiler's lines are compared too.
must_fail(calldivide/compile_error_wrong.md "the screen, from line")
must_fail(calldivide/another_build.md "the block's command is '$ ./run --preset libcxx calldivide'")

# Pages: their diffs.
must_fail(calldivide/wrong_context.md "the diff does not apply")
must_fail(calldivide/wrong_count.md "the diff does not apply")
must_fail(calldivide/second_hunk.md "the diff does not apply")
must_fail(calldivide/hunk_longer_than_header.md "counts 9 old and 15 new lines, and its body holds 10 and 16")
must_fail(calldivide/no_outcome.md "the diff is followed by no console block")

# Pages: their blocks.
must_fail(calldivide/unknown_build.md "a console block for no known build, 'libc++'")
must_fail(calldivide/tagged_alone.md "with no plain console block before it")
must_fail(calldivide/text_block.md "a run shown in a 'text' block")
must_fail(calldivide/never_closed.md "the block is never closed")
must_fail(calldivide/run_in_sight.md "a run after a diff stands outside a <details> section")
# A lesson page that is not there.
must_fail(calldivide/missing.md "tests/checker/calldivide/missing.md is missing")
must_fail(calldivide/ellipsis_on_linux.md "'...' stands only in a Windows block")
must_fail(calldivide/ellipsis_in_a_line.md "'...' stands only as a whole line")
must_fail(calldivide/unsigned_status.md "'3221225475' is no status as cmd shows it")
must_fail(calldivide/windows_no_status.md "a Windows block must end in '> echo %ERRORLEVEL%'")
# Pages: what a reader of the rendered page relies on.
must_fail(calldivide/indented_fence.md "a fence must start its line")
must_fail(calldivide/details_open.md "a <details> section that is never closed")
must_fail(calldivide/cpp_not_in_program.md "the cpp block quotes what calldivide/main.cpp does not hold")
must_fail(calldivide/link_nowhere.md "the link to ../../../README.md#no-such-heading lands on no heading there")
must_fail(calldivide/link_to_no_file.md "the link to no-such-file.md lands on no file")
# Only a Windows build takes a Windows block.
must_fail(calldivide/ellipsis_for_runtime.md "'terminate called after throwing an instance of 'int'' is none" WINDOWS_ONLY)
