// Libraries opened at run time: the first name that loads wins, and what is
// missing (the library, a call in it) is named in the error.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/SharedLibrary.h"

namespace ty {
namespace {

TEST(SharedLibraryTest, OpensTheFirstNameThatLoadsAndNamesWhatIsMissing) {
  struct Case {
    std::vector<std::string> names;
    const char* symbol;
    bool opens, resolves;
    std::vector<std::string> errorHas;
  };
  const Case cases[] = {
      {{"libc.so.6"}, "strlen", true, true, {}},
      {{"libtruckyard-missing.so.1", "libc.so.6"}, "strlen", true, true, {}},
      {{"libc.so.6"}, "truckyard_no_such_call", true, false, {"truckyard_no_such_call"}},
      {{"libtruckyard-missing.so.1", "libtruckyard-gone.so.2"},
       "strlen",
       false,
       false,
       {"libtruckyard-missing.so.1", "libtruckyard-gone.so.2"}},
      {{}, "strlen", false, false, {"no file names"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.empty() ? "no names" : c.names.front());
    std::string error;
    void* lib = OpenLibrary(c.names, error);
    EXPECT_EQ(lib != nullptr, c.opens) << error;
    decltype(&::strlen) fn = nullptr;
    if (lib) {
      EXPECT_EQ(ResolveCall(lib, c.symbol, fn, error), c.resolves);
    }
    if (c.resolves && fn) {
      EXPECT_EQ(fn("four"), 4u);
    }
    for (const auto& part : c.errorHas) EXPECT_NE(error.find(part), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace ty
