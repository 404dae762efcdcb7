// sound_decode.cpp — OGG through vorbisfile, MP3 through mpg123, WAV through a small RIFF reader.
#include "platform/sound_decode.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Turns a sound file's bytes into interleaved stereo 16-bit samples and can convert them to
// another rate. decodeSoundFile looks at the first 12 bytes, resets the result and hands the file
// to one decoder; each decoder sets the rate, stores left/right pairs and gives up through
// failTooLong once the length limit is reached. Failures come back as false with a reason in the
// caller's optional error string. resampleSound is a separate step for the finished samples.
bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// More frames than a sound may last at its rate.
bool tooLong(size_t frames, long rate) { return rate > 0 && frames / size_t(rate) >= size_t(kMaxSoundSeconds); }

// Drops the partial samples and sets the flag that lets a caller tell a refusal for length from a
// damaged file. It knows nothing of the decoder libraries, so callers release their handles first.
bool failTooLong(DecodedSound* out, std::string* error) {
    out->samples.clear();
    out->overBudget = true;
    return fail(error, "lasts longer than the " + std::to_string(kMaxSoundSeconds) + " s a sound may last");
}

// Builds the value from the highest byte down, whatever the host's byte order or the pointer's
// alignment: bytes 34 12 give 0x12, then 0x1234. The caller guarantees that the bytes exist and
// are at most four.
uint32_t readLe(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// One PCM sample of `bits` bits (8 unsigned, else signed little-endian) as 16-bit.
int16_t pcmSample(const uint8_t* p, int bits) {
    switch (bits) {
    // Unsigned samples rest at 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    case 8: return (int16_t)(((int)p[0] - 128) * 256);
    case 16: return (int16_t)readLe(p, 2);
    // Wider samples keep only their top two bytes; the low ones are cut off without rounding.
    case 24: return (int16_t)readLe(p + 1, 2);
    default: return (int16_t)readLe(p + 2, 2);
    }
}

// Appends frames of `channels` interleaved samples as stereo (mono doubled, extra channels dropped).
void appendStereo(std::vector<int16_t>* out, const int16_t* in, size_t frames, int channels) {
    for (size_t f = 0; f < frames; ++f) {
        const int16_t* s = in + f * channels;
        out->push_back(s[0]);
        out->push_back(channels > 1 ? s[1] : s[0]);
    }
}

bool decodeOgg(const std::string& path, DecodedSound* out, std::string* error) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return fail(error, "not a readable Ogg Vorbis stream");
    vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1 || info->rate <= 0) {
        ov_clear(&vf);
        return fail(error, "Ogg Vorbis stream without a usable format");
    }
    out->rate = (int)info->rate;
    std::vector<int16_t> chunk(8192);
    int section = 0;
    bool broken = false;
    for (;;) {
        // Asks for signed 16-bit little-endian samples. Sizes here are in bytes, hence twice the
        // chunk's 8192 elements.
        long got = ov_read(&vf, (char*)chunk.data(), (int)(chunk.size() * 2), 0, 2, 1, &section);
        if (got == 0) break;
        if (got == OV_HOLE) continue; // a gap in the stream; the rest still plays
        if (got < 0) {
            broken = true;
            break;
        }
        // Chained streams may change their channel count, so the layout comes from the section
        // just read. For stereo, 4096 bytes are 2048 samples or 1024 frames.
        vorbis_info* link = ov_info(&vf, section);
        int channels = link ? link->channels : info->channels;
        appendStereo(&out->samples, chunk.data(), (size_t)got / 2 / channels, channels);
        // Checked after each block, so a very long file stops soon after the limit instead of
        // filling memory first.
        if (tooLong(out->samples.size() / 2, out->rate)) {
            ov_clear(&vf);
            return failTooLong(out, error);
        }
    }
    ov_clear(&vf);
    // Damage after some sound was decoded still counts as success, with what came before it.
    if (broken && out->samples.empty()) return fail(error, "damaged Ogg Vorbis stream");
    return true;
}

bool decodeMp3(const std::string& path, DecodedSound* out, std::string* error) {
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return fail(error, "mp3 decoder unavailable");
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    bool ok = false;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_open(mh, path.c_str()) != MPG123_OK ||
        mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels < 1) {
        fail(error, "not a readable MP3 stream");
    } else {
        // Clears the accepted output formats and then allows just one, because the chunk is read
        // as int16_t.
        mpg123_format_none(mh);
        mpg123_format(mh, rate, channels, MPG123_ENC_SIGNED_16);
        out->rate = (int)rate;
        std::vector<int16_t> chunk(8192);
        for (;;) {
            size_t done = 0;
            int r = mpg123_read(mh, (unsigned char*)chunk.data(), chunk.size() * 2, &done);
            // Stored before the result code is examined, since a read may deliver samples along
            // with a code other than MPG123_OK.
            appendStereo(&out->samples, chunk.data(), done / 2 / channels, channels);
            if (tooLong(out->samples.size() / 2, rate)) {
                // This return skips the cleanup below, so the handle is released here.
                mpg123_close(mh);
                mpg123_delete(mh);
                return failTooLong(out, error);
            }
            if (r == MPG123_NEW_FORMAT) {
                mpg123_getformat(mh, &rate, &channels, &encoding);
                continue;
            }
            if (r != MPG123_OK) break; // MPG123_DONE or an error: keep what was decoded
        }
        // Set even when reading stopped on an error; decodeSoundFile turns an empty result into a
        // failure.
        ok = true;
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return ok;
}

} // namespace

bool decodeWav(const uint8_t* data, size_t size, DecodedSound* out, std::string* error) {
    if (size < 12 || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0)
        return fail(error, "not a RIFF/WAVE file");
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* pcm = nullptr;
    size_t pcmBytes = 0;
    size_t pos = 12;
    // Room for the 8-byte chunk header is required first, which also keeps size - body from
    // wrapping below zero.
    while (pos + 8 <= size) {
        const uint8_t* chunk = data + pos;
        size_t length = readLe(chunk + 4, 4);
        size_t body = pos + 8;
        size_t avail = size - body;
        if (memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || avail < 16) return fail(error, "WAVE format chunk too short");
            format = (int)readLe(chunk + 8, 2);
            channels = (int)readLe(chunk + 10, 2);
            rate = readLe(chunk + 12, 4);
            bits = (int)readLe(chunk + 22, 2);
            if (format == 0xFFFE) { // extensible: the sub-format's first two bytes name the coding
                if (length < 26 || avail < 26) return fail(error, "WAVE extensible format chunk too short");
                format = (int)readLe(chunk + 32, 2);
            }
        } else if (memcmp(chunk, "data", 4) == 0) {
            pcm = data + body;
            pcmBytes = length < avail ? length : avail; // a cut file keeps what it holds
        }
        // Stops before a length beyond the buffer can move pos.
        if (length > avail) break;
        // Chunks are padded to even length: a 5-byte body at 20 puts the next header at 26.
        pos = body + length + (length & 1);
    }
    // Checked after the walk, so the chunks may come in either order; a missing format chunk
    // leaves 0 and fails here.
    if (format != 1) return fail(error, "WAVE file is not PCM");
    if (channels < 1 || channels > 8) return fail(error, "WAVE file has an unsupported channel count");
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return fail(error, "WAVE file has an unsupported sample size");
    if (rate < 1000 || rate > 384000) return fail(error, "WAVE file has an unsupported sample rate");
    if (!pcm) return fail(error, "WAVE file has no data chunk");
    size_t frameBytes = (size_t)channels * (bits / 8);
    // The checks above keep the divisor above zero. A trailing partial frame is dropped: 100 bytes
    // of 24-bit stereo, 6 per frame, give 16 frames.
    size_t frames = pcmBytes / frameBytes;
    if (tooLong(frames, long(rate))) return failTooLong(out, error);
    out->rate = (int)rate;
    out->samples.clear();
    out->samples.reserve(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
        const uint8_t* p = pcm + f * frameBytes;
        int16_t left = pcmSample(p, bits);
        int16_t right = channels > 1 ? pcmSample(p + bits / 8, bits) : left;
        out->samples.push_back(left);
        out->samples.push_back(right);
    }
    return true;
}

bool decodeSoundFile(const std::string& path, DecodedSound* out, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return fail(error, "cannot open the file");
    uint8_t head[12] = {};
    file.read((char*)head, sizeof head);
    size_t got = (size_t)file.gcount();
    *out = DecodedSound{};
    bool ok;
    if (got >= 12 && memcmp(head, "RIFF", 4) == 0) {
        file.seekg(0);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ok = decodeWav(bytes.data(), bytes.size(), out, error);
    } else if (got >= 4 && memcmp(head, "OggS", 4) == 0) {
        ok = decodeOgg(path, out, error);
    } else if ((got >= 3 && memcmp(head, "ID3", 3) == 0) || (got >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0)) {
        ok = decodeMp3(path, out, error);
    } else {
        return fail(error, "not an OGG, MP3 or WAV file");
    }
    // A decoder can succeed with nothing, as for a WAV with an empty data chunk.
    if (ok && out->samples.empty() && !out->overBudget) return fail(error, "the file holds no sound");
    return ok;
}

void resampleSound(DecodedSound* sound, int rate) {
    if (rate <= 0 || sound->rate <= 0 || sound->rate == rate) return;
    int64_t inFrames = sound->frames();
    int64_t outFrames = inFrames * rate / sound->rate;
    std::vector<int16_t> out((size_t)outFrames * 2);
    const int16_t* in = sound->samples.data();
    for (int64_t f = 0; f < outFrames; ++f) {
        // Source position f * oldRate / rate, split exactly into whole frame and fraction.
        int64_t num = f * sound->rate;
        int64_t i = num / rate;
        double t = (double)(num % rate) / rate;
        // The last frame has no successor and blends with itself: doubling 1000 frames, output
        // 1999 falls at 999.5, so i and j are both 999.
        int64_t j = i + 1 < inFrames ? i + 1 : i;
        for (int c = 0; c < 2; ++c) {
            double a = in[i * 2 + c], b = in[j * 2 + c];
            // With t in [0, 1) the result stays between a and b, so it fits 16 bits without
            // clamping.
            out[f * 2 + c] = (int16_t)(a + (b - a) * t);
        }
    }
    sound->samples.swap(out);
    sound->rate = rate;
}
