/*
 * Feeds libmpg123 through two callbacks over an Input, which is either a file descriptor or a byte
 * vector, and collects the decoded 16-bit samples in blocks. An open call comes first and ends in
 * Setup; Start then decodes the first block and fixes the format, and only after that may
 * ReadBlock and Rewind be used. Nothing here locks, so one thread at a time may use a decoder.
 */
#include "outside/wexlor/decoder.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "outside/wexlor/wexlor.h"

namespace wexlor {

namespace {

// mpg123_read calls per block before a stream that yields only format
// notices or nothing counts as ended.
constexpr int kReadsPerBlock = 64;

// Decoders may be built on several threads; the flag lets one run the library setup while the
// others wait for it.
void InitLibraryOnce() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

}  // namespace

// A descriptor of 0 or more selects the file; otherwise image and pos act as the file and its
// offset. pos never exceeds image.size(), which the subtraction in Read depends on.
struct Decoder::Input {
  int fd = -1;
  std::vector<uint8_t> image;
  uint64_t pos = 0;
  ~Input() {
    if (fd >= 0) ::close(fd);
  }

  static mpg123_ssize_t Read(void* handle, void* buffer, size_t bytes) {
    auto* in = static_cast<Input*>(handle);
    if (in->fd >= 0) {
      // A signal can interrupt the read before any data arrives; that is retried, not reported as
      // a broken stream.
      ssize_t got;
      do {
        got = ::read(in->fd, buffer, bytes);
      } while (got < 0 && errno == EINTR);
      return got;
    }
    const uint64_t left = in->image.size() - in->pos;
    // With 100 bytes left and 4096 asked for, 100 are copied. At the end the result is 0, which
    // the library takes as end of data.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(bytes, left));
    std::memcpy(buffer, in->image.data() + in->pos, n);
    in->pos += n;
    return static_cast<mpg123_ssize_t>(n);
  }

  static off_t Seek(void* handle, off_t offset, int whence) {
    auto* in = static_cast<Input*>(handle);
    if (in->fd >= 0) return ::lseek(in->fd, offset, whence);
    int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<int64_t>(in->pos);
    if (whence == SEEK_END) base = static_cast<int64_t>(in->image.size());
    // Checked before the addition because signed overflow is undefined. base is never negative, so
    // a negative offset cannot overflow.
    if (offset > 0 && base > INT64_MAX - offset) return -1;
    const int64_t target = base + static_cast<int64_t>(offset);
    // A target equal to the size is allowed and means the end of the data.
    if (target < 0 || static_cast<uint64_t>(target) > in->image.size()) return -1;
    in->pos = static_cast<uint64_t>(target);
    return static_cast<off_t>(target);
  }
};

Decoder::Decoder() { InitLibraryOnce(); }

// The handle closes in the body, before the members are destroyed, so input_ is still alive if the
// library calls back.
Decoder::~Decoder() {
  if (handle_) {
    mpg123_close(handle_);
    mpg123_delete(handle_);
  }
}

bool Decoder::OpenFile(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  input_ = std::make_unique<Input>();
  // Stored at once, so that Input closes the descriptor on each failing return below.
  input_->fd = fd;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return Setup();
}

bool Decoder::OpenMemory(const void* image, uint64_t bytes) {
  if (image == nullptr || bytes == 0 || bytes > kMaxImageBytes) return false;
  input_ = std::make_unique<Input>();
  const auto* p = static_cast<const uint8_t*>(image);
  input_->image.assign(p, p + bytes);
  return Setup();
}

// Needs input_ to be set. After a failure handle_ may remain; the destructor frees it.
bool Decoder::Setup() {
  int error = MPG123_OK;
  handle_ = mpg123_new(nullptr, &error);
  if (!handle_) return false;
  mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // One output encoding at every rate, so a stream's voice format is fixed.
  mpg123_format_none(handle_);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i) {
    mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  // The callbacks must be in place before the handle is opened with input_ as their argument. The
  // null cleanup callback leaves ownership with input_.
  return mpg123_replace_reader_handle(handle_, Input::Read, Input::Seek, nullptr) == MPG123_OK &&
         mpg123_open_handle(handle_, input_.get()) == MPG123_OK;
}

bool Decoder::Start(std::vector<uint8_t>* firstBlock, size_t blockBytes) {
  if (!handle_ || blockBytes < 4) return false;
  firstBlock->resize(blockBytes);
  size_t got = 0;
  // A read may announce the format with MPG123_NEW_FORMAT and deliver no bytes, so the loop goes
  // on until samples arrive.
  for (int i = 0; i < kReadsPerBlock && got == 0; ++i) {
    size_t done = 0;
    const int r = mpg123_read(handle_, firstBlock->data(), firstBlock->size(), &done);
    got = done;
    if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;
  }
  long rate = 0;
  int channels = 0, encoding = 0;
  if (got == 0 || mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK ||
      encoding != MPG123_ENC_SIGNED_16 || channels < 1 || channels > 2) {
    return false;
  }
  format_ = {channels, 16, static_cast<int>(rate)};
  if (!format_.Valid()) return false;
  // Cuts a partial sample frame: for 16-bit stereo, 4 bytes a frame, 4610 bytes become 4608.
  firstBlock->resize(got - got % format_.BlockBytes());
  return !firstBlock->empty();
}

bool Decoder::ReadBlock(std::vector<uint8_t>& block, size_t* got) {
  size_t total = 0;
  bool ended = false;
  for (int i = 0; i < kReadsPerBlock && total < block.size(); ++i) {
    size_t done = 0;
    const int r = mpg123_read(handle_, block.data() + total, block.size() - total, &done);
    total += done;
    // A successful read may be short, so the next pass fills the rest of the block from total on.
    if (r == MPG123_OK) continue;
    if (r == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(handle_, &rate, &channels, &encoding);
      // The voice plays one format; a track that changes it ends there.
      if (rate == format_.sampleRate && channels == format_.channels) continue;
    }
    ended = true;  // MPG123_DONE, a decoding error or a new format
    break;
  }
  *got = total - total % format_.BlockBytes();
  // A block without one whole frame also reports the end, so a caller looping until then cannot
  // spin on empty blocks.
  return ended || *got == 0;
}

void Decoder::Rewind() { mpg123_seek(handle_, 0, SEEK_SET); }

}  // namespace wexlor
