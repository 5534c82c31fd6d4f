#pragma once
// Libraries that the first frame does not need are opened by their runtime
// name when first used instead of being linked: every linked library (and
// all that it pulls in) is loaded and relocated before main, on every start.
//
//   #define TY_ZLIB_CALLS(X) X(deflate) X(inflate)
//   #define TY_ZLIB_CALL(name) TY_LIBRARY_CALL(, name)
//   struct ZlibCalls { TY_ZLIB_CALLS(TY_ZLIB_CALL) };
//   ZlibCalls zlib;
//   bool ok = TY_OPEN_CALLS({"libz.so.1"}, "", TY_ZLIB_CALLS, zlib, error);
//
// Libraries are never closed: their threads and exit handlers may outlive any owner.
#include <string>
#include <vector>

// A member of a table of calls: a pointer typed as the declared function
// prefix##name, named without the prefix (some such names are also macros).
#define TY_LIBRARY_CALL(prefix, name) decltype(&::prefix##name) name = nullptr;

// Fills the table `calls` (its members listed by the X macro LIST) from the
// first of `names` that loads, each call's symbol being prefix + its member
// name; false with the reason in `error`, and `calls` left as it was, when
// the library or any call is missing.
#define TY_OPEN_CALLS(names, prefix, LIST, calls, error) \
  [&] {                                                  \
    void* lib_ = ::ty::OpenLibrary(names, error);        \
    if (!lib_) return false;                             \
    auto got_ = calls;                                   \
    const std::string prefix_ = prefix;                  \
    bool ok_ = true;                                     \
    LIST(TY_RESOLVE_ONE_CALL)                            \
    if (ok_) calls = got_;                               \
    return ok_;                                          \
  }()
#define TY_RESOLVE_ONE_CALL(name) \
  ok_ = ok_ && ::ty::ResolveCall(lib_, (prefix_ + #name).c_str(), got_.name, error);

namespace ty {

// The first of `names` (sonames, tried in turn) that loads; null with the
// reason in `error` when none does.
void* OpenLibrary(const std::vector<std::string>& names, std::string& error);

// The address of `symbol` in `library`; null with `error` naming what is missing.
void* LibrarySymbol(void* library, const char* symbol, std::string& error);

template <class F>
bool ResolveCall(void* library, const char* symbol, F*& out, std::string& error) {
  out = reinterpret_cast<F*>(LibrarySymbol(library, symbol, error));
  return out != nullptr;
}

}  // namespace ty
