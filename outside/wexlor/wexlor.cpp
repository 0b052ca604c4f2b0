#include "outside/wexlor/wexlor.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/sound/audio.h"

namespace wexlor {

namespace {

using namespace std::chrono_literals;

// About 0.1 s of 44.1 kHz stereo per block, four blocks ahead.
constexpr size_t kBlockBytes = 16384;
constexpr int kBlocksAhead = 4;
// mpg123_read calls per block before giving up on a stream that yields
// nothing (only format changes or empty reads).
constexpr int kReadsPerBlock = 64;

void InitDecoderOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

// Where the decoder reads from: a file of its own or a copied image.
struct Input {
    int fd = -1;
    std::vector<uint8_t> image;
    uint64_t pos = 0;
    ~Input() {
        if (fd >= 0) ::close(fd);
    }
};

mpg123_ssize_t ReadInput(void* handle, void* buffer, size_t bytes) {
    auto* in = static_cast<Input*>(handle);
    if (in->fd >= 0) {
        ssize_t got;
        do {
            got = ::read(in->fd, buffer, bytes);
        } while (got < 0 && errno == EINTR);
        return got;
    }
    const uint64_t left = in->image.size() - in->pos;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(bytes, left));
    std::memcpy(buffer, in->image.data() + in->pos, n);
    in->pos += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t SeekInput(void* handle, off_t offset, int whence) {
    auto* in = static_cast<Input*>(handle);
    if (in->fd >= 0) return ::lseek(in->fd, offset, whence);
    int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<int64_t>(in->pos);
    if (whence == SEEK_END) base = static_cast<int64_t>(in->image.size());
    const int64_t target = base + static_cast<int64_t>(offset);
    if (target < 0 || static_cast<uint64_t>(target) > in->image.size()) return -1;
    in->pos = static_cast<uint64_t>(target);
    return static_cast<off_t>(target);
}

std::unique_ptr<Input> OpenFileInput(const char* path) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; only regular
    // files are read.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    auto in = std::make_unique<Input>();
    in->fd = fd;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return in;
}

class Stream final : public Mp3Stream {
public:
    Stream() = default;

    // Opens the decoder and decodes the first block; false when no frame
    // decodes.
    bool Open(std::unique_ptr<Input> input) {
        input_ = std::move(input);
        int error = MPG123_OK;
        decoder_ = mpg123_new(nullptr, &error);
        if (!decoder_) return false;
        mpg123_param(decoder_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // One output encoding for every rate, so the voice format is fixed.
        mpg123_format_none(decoder_);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i) {
            mpg123_format(decoder_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        }
        if (mpg123_replace_reader_handle(decoder_, ReadInput, SeekInput, nullptr) != MPG123_OK ||
            mpg123_open_handle(decoder_, input_.get()) != MPG123_OK) {
            return false;
        }
        first_.resize(kBlockBytes);
        size_t got = 0;
        for (int i = 0; i < kReadsPerBlock && got == 0; ++i) {
            size_t done = 0;
            const int r = mpg123_read(decoder_, first_.data(), first_.size(), &done);
            got = done;
            if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;
        }
        long rate = 0;
        int channels = 0, encoding = 0;
        if (got == 0 || mpg123_getformat(decoder_, &rate, &channels, &encoding) != MPG123_OK ||
            encoding != MPG123_ENC_SIGNED_16 || channels < 1 || channels > 2) {
            return false;
        }
        format_ = {channels, 16, static_cast<int>(rate)};
        first_.resize(got - got % format_.BlockBytes());
        if (first_.empty()) return false;
        frequency_ = format_.sampleRate;
        voice_ = std::make_unique<platform::audio::Stream>(format_);
        voice_->Queue(first_.data(), first_.size());
        worker_ = std::thread([this] { Run(); });
        return true;
    }

    ErrCode Play() override {
        std::lock_guard lock(mutex_);
        state_ = kStatePlaying;
        wake_.notify_all();
        return kOk;
    }

    ErrCode Pause() override {
        std::lock_guard lock(mutex_);
        if (state_ == kStatePlaying) {
            state_ = kStatePaused;
            voice_->Pause();
        }
        return kOk;
    }

    ErrCode Stop() override {
        std::lock_guard lock(mutex_);
        state_ = kStateStopped;
        RewindLocked();
        return kOk;
    }

    ErrCode GetState(int32_t* state) override {
        if (state == nullptr) return kFailed;
        std::lock_guard lock(mutex_);
        *state = state_;
        return kOk;
    }

    ErrCode Release() override {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
            wake_.notify_all();
        }
        if (worker_.joinable()) worker_.join();
        delete this;
        return kOk;
    }

    ErrCode Reserved0() override { return kFailed; }
    ErrCode Reserved1() override { return kFailed; }
    ErrCode Reserved2() override { return kFailed; }

    ErrCode SetFrequency(int32_t samplesPerSecond) override {
        const int64_t rate = format_.sampleRate;
        if (int64_t{samplesPerSecond} * 100 < rate || samplesPerSecond > rate * 4) return kFailed;
        std::lock_guard lock(mutex_);
        frequency_ = samplesPerSecond;
        voice_->SetPitch(static_cast<float>(samplesPerSecond) / static_cast<float>(rate));
        return kOk;
    }

    ErrCode GetFrequency(int32_t* samplesPerSecond) override {
        if (samplesPerSecond == nullptr) return kFailed;
        std::lock_guard lock(mutex_);
        *samplesPerSecond = frequency_;
        return kOk;
    }

    ErrCode SetVolume(float volume) override {
        if (!(volume >= 0.0f)) volume = 0.0f;  // NaN too
        volume = std::min(volume, 1.0f);
        std::lock_guard lock(mutex_);
        volume_ = volume;
        voice_->SetGain(volume);
        return kOk;
    }

    ErrCode GetVolume(float* volume) override {
        if (volume == nullptr) return kFailed;
        std::lock_guard lock(mutex_);
        *volume = volume_;
        return kOk;
    }

private:
    ~Stream() override {
        voice_.reset();
        if (decoder_) {
            mpg123_close(decoder_);
            mpg123_delete(decoder_);
        }
    }

    // Silence now; the worker seeks back to the start before decoding more.
    void RewindLocked() {
        voice_->Stop();
        rewind_ = true;
        ++generation_;
        wake_.notify_all();
    }

    // Decodes up to one block; true when the track ended in it.
    bool DecodeBlock(std::vector<uint8_t>& block, size_t* got) {
        size_t total = 0;
        bool ended = false;
        for (int i = 0; i < kReadsPerBlock && total < block.size(); ++i) {
            size_t done = 0;
            const int r = mpg123_read(decoder_, block.data() + total, block.size() - total, &done);
            total += done;
            if (r == MPG123_OK) continue;
            if (r == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0, encoding = 0;
                mpg123_getformat(decoder_, &rate, &channels, &encoding);
                // The voice plays one format; a track that changes it ends there.
                if (rate == format_.sampleRate && channels == format_.channels) continue;
            }
            ended = true;  // MPG123_DONE, a decoding error or a new format
            break;
        }
        *got = total - total % format_.BlockBytes();
        return ended;
    }

    void Run() {
        std::vector<uint8_t> block(kBlockBytes);
        std::unique_lock lock(mutex_);
        while (!quit_) {
            if (rewind_) {
                rewind_ = false;
                ended_ = false;
                lock.unlock();
                mpg123_seek(decoder_, 0, SEEK_SET);
                lock.lock();
                continue;
            }
            if (state_ == kStatePlaying) {
                voice_->Reclaim();
                if (!ended_ && voice_->Pending() < kBlocksAhead) {
                    const uint64_t generation = generation_;
                    lock.unlock();
                    size_t got = 0;
                    const bool ended = DecodeBlock(block, &got);
                    lock.lock();
                    // Stopped while decoding: this block belongs to the old run.
                    if (generation != generation_) continue;
                    if (got > 0) voice_->Queue(block.data(), got);
                    ended_ = ended;
                    continue;
                }
                if (voice_->Pending() > 0) {
                    // Starts, and restarts a voice that ran dry.
                    voice_->Play();
                } else if (ended_) {
                    state_ = kStateStopped;
                    RewindLocked();
                    continue;
                }
            }
            wake_.wait_for(lock, 10ms);
        }
    }

    std::unique_ptr<Input> input_;
    mpg123_handle* decoder_ = nullptr;
    platform::audio::PcmFormat format_;
    std::vector<uint8_t> first_;
    std::unique_ptr<platform::audio::Stream> voice_;

    std::mutex mutex_;
    std::condition_variable wake_;
    int32_t state_ = kStateStopped;
    bool rewind_ = false;
    bool ended_ = false;
    bool quit_ = false;
    uint64_t generation_ = 0;
    int32_t frequency_ = 0;
    float volume_ = 1.0f;
    std::thread worker_;
};

}  // namespace

Wexlor::Wexlor() { InitDecoderOnce(); }
Wexlor::~Wexlor() = default;

ErrCode Wexlor::init(int deviceType, int, int) {
    if (deviceType != kDeviceOwnOutput) return kFailed;
    platform::audio::Open();
    ready_ = true;
    return kOk;
}

ErrCode Wexlor::init(const DeviceInfo* device, int, int) {
    if (device == nullptr || device->size != sizeof(DeviceInfo)) return kFailed;
    // A shared device is the process's one output; the engine plays on it.
    platform::audio::Open();
    ready_ = true;
    return kOk;
}

ErrCode Wexlor::getSoundClass(int soundClass, const Mp3StreamDesc* desc, Mp3Stream** out) {
    if (out == nullptr) return kFailed;
    *out = nullptr;
    if (!ready_ || soundClass != kSoundClassMp3Stream || desc == nullptr || desc->kind != kStreamDescKind) {
        return kFailed;
    }
    std::unique_ptr<Input> input;
    if (desc->source == kSourceFile) {
        if (desc->path == nullptr || desc->path[0] == '\0') return kFailed;
        input = OpenFileInput(desc->path);
    } else if (desc->source == kSourceMemory) {
        if (desc->image == nullptr || desc->imageBytes == 0 || desc->imageBytes > kMaxImageBytes) {
            return kFailed;
        }
        input = std::make_unique<Input>();
        const auto* bytes = static_cast<const uint8_t*>(desc->image);
        input->image.assign(bytes, bytes + desc->imageBytes);
    }
    if (!input) return kFailed;
    auto* stream = new (std::nothrow) Stream();
    if (stream == nullptr) return kFailed;
    if (!stream->Open(std::move(input))) {
        stream->Release();
        return kFailed;
    }
    *out = stream;
    return kOk;
}

}  // namespace wexlor
