# Reads a lesson page. Under each heading,
#   ```diff             is a change to the program's main.cpp, which the runs
#                       after it in the section make;
#   ```console          the screen of one run, on Linux with g++'s library:
#                       each such block is one check;
#   ```console NAME     the same run where another build shows something else,
#                       after the block it goes with: libc++, sanitizers or
#                       mingw.
# lesson_page_read(PAGE VAR) sets VAR_count and, for each check N from 1,
# VAR_N_title, VAR_N_line (of its heading), VAR_N_diff and
# VAR_N_console_<build> (default, libc++, sanitizers, mingw; empty where the
# page has no such block). The texts are read as strings, never as lists: C++
# is full of semicolons.
function(lesson_page_read page var)
  file(READ "${page}" text)
  string(LENGTH "${text}" length)
  set(pos 0)
  set(line_number 0)
  set(count 0)
  set(title "")
  set(in_block OFF)
  set(in_section 0)
  while(pos LESS length)
    string(SUBSTRING "${text}" ${pos} -1 rest)
    string(FIND "${rest}" "\n" end)
    if(end EQUAL -1)
      set(line "${rest}")
      set(pos ${length})
    else()
      string(SUBSTRING "${rest}" 0 ${end} line)
      math(EXPR pos "${pos} + ${end} + 1")
    endif()
    math(EXPR line_number "${line_number} + 1")

    if(in_block)
      if(line STREQUAL "```")
        set(in_block OFF)
        if(block_kind STREQUAL "diff")
          set(diff "${block}")
        elseif(block_kind STREQUAL "console")
          # Each plain console block is a check; a second one in a section
          # is told apart by its number.
          math(EXPR count "${count} + 1")
          math(EXPR in_section "${in_section} + 1")
          set(check_title "${title}")
          if(in_section GREATER 1)
            string(APPEND check_title " ${in_section}")
          endif()
          set(${var}_${count}_title "${check_title}" PARENT_SCOPE)
          set(${var}_${count}_line ${title_line} PARENT_SCOPE)
          set(${var}_${count}_diff "${diff}" PARENT_SCOPE)
          set(${var}_${count}_console_default "${block}" PARENT_SCOPE)
          foreach(build libc++ sanitizers mingw)
            set(${var}_${count}_console_${build} "" PARENT_SCOPE)
          endforeach()
        elseif(block_kind MATCHES "^console (libc\\+\\+|sanitizers|mingw)$" AND in_section GREATER 0)
          set(${var}_${count}_console_${CMAKE_MATCH_1} "${block}" PARENT_SCOPE)
        elseif(block_kind MATCHES "^console")
          message(FATAL_ERROR "${page}:${line_number}: a console block for no known build, "
            "or before the plain one it goes with: ${block_kind}")
        endif()
      else()
        string(APPEND block "${line}\n")
      endif()
    elseif(line MATCHES "^```(.+)$")
      set(in_block ON)
      set(block_kind "${CMAKE_MATCH_1}")
      set(block "")
    elseif(line MATCHES "^#+ (.*)$")
      set(title "${CMAKE_MATCH_1}")
      set(title_line ${line_number})
      set(diff "")
      set(in_section 0)
    endif()
  endwhile()
  set(${var}_count ${count} PARENT_SCOPE)
endfunction()

# A check's title as a test name takes: lower case words joined by _.
function(lesson_test_name title var)
  string(TOLOWER "${title}" name)
  string(REGEX REPLACE "[^a-z0-9+]+" "_" name "${name}")
  string(REPLACE "+" "p" name "${name}")
  string(REGEX REPLACE "^_|_$" "" name "${name}")
  set(${var} "${name}" PARENT_SCOPE)
endfunction()
