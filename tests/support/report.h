// A record's failures as GoogleTest reports them, for the test binaries,
// which link it: each error, and each difference at the page's line where
// the record stands on a page.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "check.h"

namespace checker {

inline void report(const pages::Record& record, const Outcome& outcome)
{
    for (const std::string& error : outcome.errors)
        ADD_FAILURE() << error;
    for (const Difference& difference : outcome.differences) {
        const std::string message = difference_text(difference);
        if (difference.line > 0 && pages::run_of(record) != nullptr)
            ADD_FAILURE_AT(pages::run_of(record)->page.c_str(), difference.line) << message;
        else
            ADD_FAILURE() << message;
    }
}

}  // namespace checker
