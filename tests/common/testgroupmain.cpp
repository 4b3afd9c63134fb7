#include "testgroup.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Filled while the units' statics are made, before main; a function's own
// static, so that it exists before the first test registers.
std::map<std::string, TestGroup::Main> &tests()
{
    static std::map<std::string, TestGroup::Main> registered;
    return registered;
}

} // namespace

bool TestGroup::add(const char *file, Main main)
{
    std::string name(file);
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    tests()[name] = main;
    return true;
}

// Runs the test its first argument names, with the arguments after it.
int main(int argc, char *argv[])
{
    const auto found = argc > 1 ? tests().find(argv[1]) : tests().end();
    if (found == tests().end()) {
        std::fprintf(stderr, "usage: %s TEST [Qt Test options]\nits tests:", argc > 0 ? argv[0] : "tests");
        for (const auto &test : tests())
            std::fprintf(stderr, " %s", test.first.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    // The test sees the program's name and its own options only.
    std::vector<char *> args{argv[0]};
    args.insert(args.end(), argv + 2, argv + argc);
    args.push_back(nullptr);
    return found->second(argc - 1, args.data());
}
