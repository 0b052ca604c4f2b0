// The built sound libraries as the program meets them: in the run folder,
// exporting their own functions and nothing of what they link in.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "sound/qvsound/sound_object.h"

namespace {

// Lists what the dynamic linker can see in a library by running nm over it; -D reads the dynamic
// symbol table and --defined-only drops what the library merely imports. When nm can't be run or
// prints nothing, the set is empty, which matches neither test's expected names, so the comparison
// fails rather than passing by accident.
std::set<std::string> DefinedDynamicSymbols(const std::string& library) {
  std::set<std::string> names;
  const std::string command = "nm -D --defined-only '" + library + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // nm puts the name last, after the address and the type letter: "0000000000001139 T
    // m_GetClassObject" yields "m_GetClassObject".
    const size_t space = text.rfind(' ');
    if (space != std::string::npos) names.insert(text.substr(space + 1));
  }
  ::pclose(pipe);
  return names;
}

// Compares the whole set, so a symbol leaking out of a linked-in library fails the test just as a
// missing export does. The rest then walks the path of a COM client: class object, factory, sound
// object.
TEST(QvSoundLibrary, ExportsOnlyTheClassObject) {
  const std::string path = std::string(TARNVIK_RUN_DIR) + "/libqvsound.so";
  EXPECT_EQ(DefinedDynamicSymbols(path), std::set<std::string>{"m_GetClassObject"});

  // RTLD_NOW resolves the library's undefined functions at load, so a missing one fails here
  // instead of at a later call. RTLD_LOCAL keeps its symbols out of the global scope, and they are
  // reached through the handle.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
  auto get = reinterpret_cast<GetClassObject>(::dlsym(handle, "m_GetClassObject"));
  ASSERT_NE(get, nullptr);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(get(CLSID_SoundObject, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  ISoundObject* sound = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ISoundObject, reinterpret_cast<void**>(&sound)),
            S_OK);
  // A count of 0 shows the sound object holds no reference on this factory; the object must go on
  // working without it in the calls below.
  EXPECT_EQ(factory->Release(), 0u);
  EXPECT_EQ(sound->Init(nullptr), S_OK);
  EXPECT_EQ(sound->Load("no such file.wav"), E_FAIL);
  // The last reference has to go before dlclose, because the object's code lives in the library
  // being unloaded.
  EXPECT_EQ(sound->Release(), 0u);
  ::dlclose(handle);
}

TEST(SonexLibrary, ExportsItsFortyFourFunctions) {
  const std::set<std::string> expected = {"Sonex_Initialize",        "Sonex_Shutdown",
                                          "Sonex_SetEarsPosition",   "Sonex_RolloffFactor",
                                          "Sonex_DistanceFactor",    "Sonex_DopplerFactor",
                                          "Sonex_SetGlobalVolume",   "Sonex_GetGlobalVolume",
                                          "Sonex_GetDirectSound",    "Sonex_Commit",
                                          "Sonex_LoadSoundFromFile", "Sonex_LoadSoundFromMemory",
                                          "Sonex_DeleteSound",       "Sonex_CloneSound",
                                          "Sonex_SetLooped",         "Sonex_Play",
                                          "Sonex_SetFrequency",      "Sonex_SetVolume",
                                          "Sonex_SetDistances",      "Sonex_SetPosition",
                                          "Sonex_SetVelocity",       "Sonex_GetPosition",
                                          "Sonex_GetVelocity",       "Sonex_Enable3D",
                                          "Sonex_Get3DEnabled",      "Sonex_IsPlaying",
                                          "Sonex_GetProgress",       "Sonex_SetProgress",
                                          "Sonex_SetTime",           "Sonex_GetLength",
                                          "Sonex_InitializeMP3",     "Sonex_ShutdownMP3",
                                          "Sonex_LoadMP3FromFile",   "Sonex_LoadMP3FromMemory",
                                          "Sonex_DeleteMP3",         "Sonex_PlayMP3",
                                          "Sonex_PauseMP3",          "Sonex_StopMP3",
                                          "Sonex_RewindMP3",         "Sonex_IsPlayingMP3",
                                          "Sonex_GetFrequencyMP3",   "Sonex_SetFrequencyMP3",
                                          "Sonex_GetVolumeMP3",      "Sonex_SetVolumeMP3"};
  // Guards the list itself: a name typed twice would collapse in the set and leave fewer than 44.
  ASSERT_EQ(expected.size(), 44u);
  const std::string path = std::string(TARNVIK_RUN_DIR) + "/libSonex.so";
  EXPECT_EQ(DefinedDynamicSymbols(path), expected);

  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  using Init = HRESULT (*)();
  using Load = void* (*)(const char*);
  using Shutdown = void (*)();
  auto init = reinterpret_cast<Init>(::dlsym(handle, "Sonex_InitializeMP3"));
  auto load = reinterpret_cast<Load>(::dlsym(handle, "Sonex_LoadMP3FromFile"));
  auto shutdown = reinterpret_cast<Shutdown>(::dlsym(handle, "Sonex_ShutdownMP3"));
  ASSERT_TRUE(init && load && shutdown);
  EXPECT_EQ(init(), S_OK);
  // The engine is running by now, so the null comes from the missing file and not from an engine
  // that was never started.
  EXPECT_EQ(load("no such file.mp3"), nullptr);
  shutdown();
  ::dlclose(handle);
}

}  // namespace
