/* The sound object library as a C program meets it: loaded by file name,
 * its one export bound by name, and every object driven through a plain
 * table of function pointers in the interface's order. Nothing here shares
 * a declaration with the library, so a table laid out differently on the
 * library's side (a destructor slot in the middle, say) shows as a wrong
 * result or a crash.
 *
 *   qvsound_c_test <path of libqvsound.so> <scratch folder>
 */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

typedef int32_t HRESULT;
typedef uint32_t ULONG;

typedef struct {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
} Guid;

static const Guid kClsidSoundObject = {
    0x0236F06A, 0x2324, 0x48AD, {0xAD, 0xE2, 0x53, 0xE3, 0x16, 0x7F, 0x89, 0xF2}};
static const Guid kIidSoundObject = {
    0x270D9C8A, 0x01E1, 0x4D1E, {0xA9, 0xFC, 0x0F, 0xB6, 0xCF, 0xF2, 0xB6, 0x8B}};
static const Guid kIidUnknown = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const Guid kIidClassFactory = {1, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const Guid kIidNobody = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};

enum {
  kOk = 0,
  kFalse = 1,
  kNoInterface = (int32_t)0x80004002u,
  kFail = (int32_t)0x80004005u,
};

typedef struct {
  HRESULT (*QueryInterface)(void* self, const Guid* iid, void** out);
  ULONG (*AddRef)(void* self);
  ULONG (*Release)(void* self);
  HRESULT (*CreateInstance)(void* self, void* outer, const Guid* iid, void** out);
  HRESULT (*LockServer)(void* self, int32_t lock);
} ClassFactoryTable;

typedef struct {
  HRESULT (*QueryInterface)(void* self, const Guid* iid, void** out);
  ULONG (*AddRef)(void* self);
  ULONG (*Release)(void* self);
  HRESULT (*Init)(void* self, void* window);
  HRESULT (*Load)(void* self, const char* path);
  HRESULT (*SetMuted)(void* self, int32_t muted);
  HRESULT (*Play)(void* self);
  HRESULT (*SetVolume)(void* self, int32_t hundredthsDb);
  HRESULT (*IsPlaying)(void* self);
  HRESULT (*Stop)(void* self);
} SoundObjectTable;

/* An interface pointer points at its table. */
#define FACTORY(p) (*(const ClassFactoryTable* const*)(p))
#define SOUND(p) (*(const SoundObjectTable* const*)(p))

typedef HRESULT (*GetClassObjectFn)(const Guid* clsid, const Guid* iid, void** out);

static int failures = 0;

static void CheckEq(long long got, long long want, const char* what, int line) {
  if (got != want) {
    fprintf(stderr, "line %d: %s: got %lld (0x%llx), want %lld (0x%llx)\n", line, what, got,
            (unsigned long long)got & 0xFFFFFFFFull, want, (unsigned long long)want & 0xFFFFFFFFull);
    ++failures;
  }
}
#define CHECK_EQ(got, want) CheckEq((long long)(got), (long long)(want), #got, __LINE__)
#define CHECK(cond) CheckEq((cond) ? 1 : 0, 1, #cond, __LINE__)

static void Put16(FILE* f, unsigned v) {
  fputc((int)(v & 0xFF), f);
  fputc((int)((v >> 8) & 0xFF), f);
}
static void Put32(FILE* f, unsigned long v) {
  Put16(f, (unsigned)(v & 0xFFFF));
  Put16(f, (unsigned)(v >> 16));
}

/* A PCM wave of `frames` 16-bit mono samples at 22050 Hz, cut to `keep`
 * bytes when keep is not 0. */
static int WriteWave(const char* path, unsigned long frames, long keep) {
  FILE* f = fopen(path, "wb");
  if (f == NULL) return 0;
  const unsigned long dataBytes = frames * 2;
  fputs("RIFF", f);
  Put32(f, 36 + dataBytes);
  fputs("WAVEfmt ", f);
  Put32(f, 16);
  Put16(f, 1);
  Put16(f, 1);
  Put32(f, 22050);
  Put32(f, 44100);
  Put16(f, 2);
  Put16(f, 16);
  fputs("data", f);
  Put32(f, dataBytes);
  for (unsigned long i = 0; i < frames; ++i) Put16(f, (unsigned)((i * 1200) & 0x3FFF));
  int ok = fclose(f) == 0;
  if (ok && keep > 0) ok = truncate(path, keep) == 0;
  return ok;
}

static void* Create(void* factory, void* outer, const Guid* iid, HRESULT* result) {
  void* out = (void*)&out; /* never left as it was */
  *result = FACTORY(factory)->CreateInstance(factory, outer, iid, &out);
  return out;
}

static void DriveFactory(GetClassObjectFn get) {
  void* out = (void*)&out;
  /* Another class: E_FAIL, out untouched. */
  CHECK_EQ(get(&kIidNobody, &kIidClassFactory, &out), kFail);
  CHECK(out == (void*)&out);
  /* The factory does not answer the object's identifier. */
  CHECK_EQ(get(&kClsidSoundObject, &kIidSoundObject, &out), kNoInterface);
  CHECK(out == NULL);

  void* factory = NULL;
  CHECK_EQ(get(&kClsidSoundObject, &kIidClassFactory, &factory), kOk);
  if (factory == NULL) return;

  /* Query: IUnknown and IClassFactory give the same object. */
  void* unknown = NULL;
  CHECK_EQ(FACTORY(factory)->QueryInterface(factory, &kIidUnknown, &unknown), kOk);
  CHECK(unknown == factory);
  out = (void*)&out;
  CHECK_EQ(FACTORY(factory)->QueryInterface(factory, &kIidSoundObject, &out), kNoInterface);
  CHECK(out == NULL);
  /* Reference counts: one from m_GetClassObject, one from the query. */
  CHECK_EQ(FACTORY(factory)->AddRef(factory), 3);
  CHECK_EQ(FACTORY(factory)->Release(factory), 2);
  CHECK_EQ(FACTORY(unknown)->Release(unknown), 1);

  /* Lock counts go up and down; the factory stays usable. */
  CHECK_EQ(FACTORY(factory)->LockServer(factory, 1), kOk);
  CHECK_EQ(FACTORY(factory)->LockServer(factory, 1), kOk);
  CHECK_EQ(FACTORY(factory)->LockServer(factory, 0), kOk);
  CHECK_EQ(FACTORY(factory)->LockServer(factory, 0), kOk);

  /* Create without and with an outer object (which is not looked at), and
   * for an identifier the object does not answer. */
  HRESULT hr = 0;
  void* first = Create(factory, NULL, &kIidUnknown, &hr);
  CHECK_EQ(hr, kOk);
  CHECK(first != NULL);
  void* second = Create(factory, first, &kIidSoundObject, &hr);
  CHECK_EQ(hr, kOk);
  CHECK(second != NULL && second != first);
  void* none = Create(factory, NULL, &kIidClassFactory, &hr);
  CHECK_EQ(hr, kNoInterface);
  CHECK(none == NULL);
  CHECK_EQ(FACTORY(factory)->Release(factory), 0);

  if (first != NULL) CHECK_EQ(SOUND(first)->Release(first), 0);
  if (second != NULL) CHECK_EQ(SOUND(second)->Release(second), 0);
}

static void DriveSound(GetClassObjectFn get) {
  void* factory = NULL;
  CHECK_EQ(get(&kClsidSoundObject, &kIidClassFactory, &factory), kOk);
  if (factory == NULL) return;
  HRESULT hr = 0;
  void* unknown = Create(factory, NULL, &kIidUnknown, &hr);
  CHECK_EQ(hr, kOk);
  CHECK_EQ(FACTORY(factory)->Release(factory), 0);
  if (unknown == NULL) return;

  /* The program's pattern: query the sound interface, drop the IUnknown. */
  void* sound = NULL;
  CHECK_EQ(SOUND(unknown)->QueryInterface(unknown, &kIidSoundObject, &sound), kOk);
  CHECK(sound == unknown);
  CHECK_EQ(SOUND(unknown)->Release(unknown), 1);
  if (sound == NULL) return;
  void* out = (void*)&out;
  CHECK_EQ(SOUND(sound)->QueryInterface(sound, &kIidClassFactory, &out), kNoInterface);
  CHECK(out == NULL);

  CHECK_EQ(SOUND(sound)->Init(sound, NULL), kOk);
  static const struct {
    const char* path;
    HRESULT want;
  } loads[] = {
      {"data\\sound\\missing.wav", kFail},
      {"data\\sound\\broken.wav", kFail},
      {"data\\sound\\good.wav", kOk},
  };
  for (size_t i = 0; i < sizeof loads / sizeof loads[0]; ++i) {
    const HRESULT got = SOUND(sound)->Load(sound, loads[i].path);
    if (got != loads[i].want) fprintf(stderr, "Load(%s)\n", loads[i].path);
    CHECK_EQ(got, loads[i].want);
  }

  CHECK_EQ(SOUND(sound)->IsPlaying(sound), kFalse);
  CHECK_EQ(SOUND(sound)->SetVolume(sound, -600), kOk);
  CHECK_EQ(SOUND(sound)->Play(sound), kOk);
  CHECK_EQ(SOUND(sound)->IsPlaying(sound), kOk);
  CHECK_EQ(SOUND(sound)->Stop(sound), kOk);
  CHECK_EQ(SOUND(sound)->IsPlaying(sound), kFalse);
  CHECK_EQ(SOUND(sound)->SetMuted(sound, 1), kOk);
  CHECK_EQ(SOUND(sound)->Play(sound), kOk);
  CHECK_EQ(SOUND(sound)->IsPlaying(sound), kFalse);
  CHECK_EQ(SOUND(sound)->SetMuted(sound, 0), kOk);
  CHECK_EQ(SOUND(sound)->Play(sound), kOk);
  CHECK_EQ(SOUND(sound)->IsPlaying(sound), kOk);

  /* Release to zero, through the table; the object goes while it plays. */
  CHECK_EQ(SOUND(sound)->AddRef(sound), 2);
  CHECK_EQ(SOUND(sound)->Release(sound), 1);
  CHECK_EQ(SOUND(sound)->Release(sound), 0);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s <libqvsound.so> <scratch folder>\n", argv[0]);
    return 2;
  }
  /* The scratch folder is the start folder: the sounds are looked up there. */
  char folder[4096];
  snprintf(folder, sizeof folder, "%s/qvsound-c-%ld", argv[2], (long)getpid());
  mkdir(argv[2], 0755);
  if (mkdir(folder, 0755) != 0 || chdir(folder) != 0 || mkdir("data", 0755) != 0 ||
      mkdir("data/sound", 0755) != 0 || !WriteWave("data/sound/good.wav", 22050, 0) ||
      !WriteWave("data/sound/broken.wav", 22050, 30)) {
    perror("scratch folder");
    return 2;
  }

  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "dlopen: %s\n", dlerror());
    return 1;
  }
  GetClassObjectFn get = NULL;
  *(void**)&get = dlsym(library, "m_GetClassObject");
  if (get == NULL) {
    fprintf(stderr, "m_GetClassObject is not exported\n");
    return 1;
  }
  DriveFactory(get);
  DriveSound(get);
  dlclose(library);

  remove("data/sound/good.wav");
  remove("data/sound/broken.wav");
  rmdir("data/sound");
  rmdir("data");
  if (chdir("..") == 0) rmdir(folder);
  if (failures != 0) {
    fprintf(stderr, "%d checks failed\n", failures);
    return 1;
  }
  printf("all checks passed\n");
  return 0;
}
