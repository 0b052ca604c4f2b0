// The built library as the program meets it: loaded by file name from the
// run folder, one export and nothing else.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "sound/qvsound/sound_object.h"

namespace {

// Runs nm on the library and takes the last space-separated field of each line as a symbol name.
// If the pipe can't be opened, or nm prints no names, the set comes back empty and the equality
// check in the test fails.
std::set<std::string> DefinedDynamicSymbols(const std::string& library) {
    std::set<std::string> names;
    // Imported symbols are dropped here, since the library also lists what it needs from others.
    // The quotes keep a path with spaces one argument.
    const std::string command = "nm -D --defined-only '" + library + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        const size_t space = text.rfind(' ');
        if (space != std::string::npos) names.insert(text.substr(space + 1));
    }
    ::pclose(pipe);
    return names;
}

TEST(QvSoundLibrary, ExportsOnlyTheClassObject) {
    const std::string path = std::string(TARNVIK_RUN_DIR) + "/libqvsound.so";
    EXPECT_EQ(DefinedDynamicSymbols(path), std::set<std::string>{"m_GetClassObject"});

    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(::dlsym(handle, "m_GetClassObject"));
    ASSERT_NE(get, nullptr);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(get(CLSID_SoundObject, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    ISoundObject* sound = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ISoundObject, reinterpret_cast<void**>(&sound)), S_OK);
    // The sound stays in use below, so it must not depend on the factory living on.
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_EQ(sound->Init(nullptr), S_OK);
    // Init comes first because Load also gives E_FAIL on an object without it; here the failure is
    // the missing file's.
    EXPECT_EQ(sound->Load("no such file.wav"), E_FAIL);
    EXPECT_EQ(sound->Release(), 0u);
    ::dlclose(handle);
}

}  // namespace
