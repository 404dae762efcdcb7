// encode.cpp — PCM WAV by hand, OGG Vorbis through libvorbisenc, MP3 through libmp3lame.
#include "encode.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

namespace snd {

namespace {

struct FileCloser { void operator()(FILE* f) const { if (f) std::fclose(f); } };
using File = std::unique_ptr<FILE, FileCloser>;

// On failure the returned handle is empty and `error` is filled, so callers only test the handle
// and return.
File openForWrite(const std::string& path, std::string* error) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A failure to make the folders is not reported here; it shows up as fopen failing just below.
    // A bare file name has no parent path and skips this step.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // The "+" gives read access as well, which LAME needs when writeMp3 has it go back over the
    // file for its tag.
    File f(std::fopen(path.c_str(), "w+b"));
    if (!f) *error = path + ": cannot write";
    return f;
}

// Clamping comes first so that loud samples flatten at the limits instead of wrapping round. The
// scale is symmetric: -1 gives -32767, 0.5 gives 16384, and -32768 does not occur.
int16_t toPcm(float v) { return (int16_t)std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f); }

// WAV numbers are stored low byte first: 44100 (0xAC44) goes out through put32 as 44 AC 00 00.
void put16(std::vector<uint8_t>& b, uint32_t v) { b.push_back((uint8_t)v); b.push_back((uint8_t)(v >> 8)); }
void put32(std::vector<uint8_t>& b, uint32_t v) { put16(b, v & 0xffff); put16(b, v >> 16); }

} // namespace

bool writeWav(const std::string& path, const Stereo& audio, int channels, std::string* error) {
    const uint32_t frames = (uint32_t)audio.size();
    // Two bytes per sample and channel: one second of stereo at 44100 Hz is 176400 bytes, which
    // makes a file of 176444 with the header.
    const uint32_t dataBytes = frames * (uint32_t)channels * 2;
    std::vector<uint8_t> b;
    b.reserve(44 + dataBytes);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte start, hence 36 and not 44.
    put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // Length of the format fields that follow, up to and including the bits per sample.
    put32(b, 16);
    put16(b, 1); // PCM
    put16(b, (uint32_t)channels);
    put32(b, kRate);
    // Bytes per second, then bytes per frame: 176400 and 4 for stereo, 88200 and 2 for mono.
    put32(b, kRate * (uint32_t)channels * 2);
    put16(b, (uint32_t)channels * 2);
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        put16(b, (uint16_t)toPcm(audio.l[i]));
        if (channels == 2) put16(b, (uint16_t)toPcm(audio.r[i]));
    }
    File f = openForWrite(path, error);
    if (!f) return false;
    if (std::fwrite(b.data(), 1, b.size(), f.get()) != b.size()) { *error = path + ": write failed"; return false; }
    return true;
}

bool writeOgg(const std::string& path, const Stereo& audio, int channels, float quality, std::string* error) {
    File f = openForWrite(path, error);
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, kRate, quality) != 0) {
        // No encoder state exists yet at this point, so the info block is the only thing to
        // release; the file closes itself.
        vorbis_info_clear(&vi);
        *error = path + ": the Vorbis encoder refused its settings";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "lanternward sounds");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x4c57); // a fixed serial keeps the build reproducible
    ogg_packet header, comments, codebooks;
    // A Vorbis stream must begin with these three packets in this order, or decoders cannot set
    // themselves up.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    bool ok = true;
    // Once a write fails `ok` stays false and later pages are dropped, but encoding runs on to its
    // end so that the cleanup below is always reached. The first use flushes the headers onto
    // pages of their own, so that audio starts on a fresh page.
    auto writePage = [&]() {
        ok = ok && std::fwrite(page.header, 1, (size_t)page.header_len, f.get()) == (size_t)page.header_len;
        ok = ok && std::fwrite(page.body, 1, (size_t)page.body_len, f.get()) == (size_t)page.body_len;
    };
    while (ogg_stream_flush(&os, &page) != 0) writePage();
    const size_t chunk = 4096;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        const size_t n = std::min(chunk, audio.size() - done);
        // Handing over zero frames marks the end of the input. The encoder then flags its last
        // packet, and that flag is what finally ends the outer loop. 10000 frames go in as 4096,
        // 4096, 1808 and 0.
        if (n == 0) vorbis_analysis_wrote(&vd, 0);
        else {
            float** buffer = vorbis_analysis_buffer(&vd, (int)n);
            std::copy_n(audio.l.begin() + (long)done, n, buffer[0]);
            if (channels == 2) std::copy_n(audio.r.begin() + (long)done, n, buffer[1]);
            vorbis_analysis_wrote(&vd, (int)n);
            done += n;
        }
        // A chunk may give no block or several, since the encoder holds samples back until it can
        // choose its block sizes.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                // A page comes out only when enough packets have gathered or the stream ends, so
                // many packets produce none.
                while (!eos && ogg_stream_pageout(&os, &page) != 0) {
                    writePage();
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    // Released in reverse order of creation, because the block refers to the encoder state and
    // that state to the info block.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    if (!ok) *error = path + ": write failed";
    return ok;
}

bool writeMp3(const std::string& path, const Stereo& audio, int channels, std::string* error) {
    lame_global_flags* gf = lame_init();
    if (!gf) { *error = "cannot start the MP3 encoder"; return false; }
    lame_set_in_samplerate(gf, kRate);
    lame_set_out_samplerate(gf, kRate);
    lame_set_num_channels(gf, channels);
    lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(gf, 128);
    lame_set_quality(gf, 2);
    lame_set_bWriteVbrTag(gf, 1); // the tag tells decoders the exact length (no padding silence)
    if (lame_init_params(gf) < 0) { lame_close(gf); *error = path + ": the MP3 encoder refused its settings"; return false; }
    const int frames = (int)audio.size();
    // LAME's worst case for one encoding call plus room for the flush, which shares the buffer:
    // 44100 frames give 55125 + 7200 + 8192 = 70517 bytes.
    std::vector<unsigned char> mp3((size_t)(1.25 * frames + 7200 + 8192));
    int bytes = lame_encode_buffer_ieee_float(gf, audio.l.data(), channels == 2 ? audio.r.data() : audio.l.data(),
                                              frames, mp3.data(), (int)mp3.size());
    // The flush delivers the frames LAME still holds and writes directly behind the first part. It
    // is skipped after an error, when `bytes` is negative and no valid offset.
    int tail = bytes >= 0 ? lame_encode_flush(gf, mp3.data() + bytes, (int)mp3.size() - bytes) : -1;
    if (bytes < 0 || tail < 0) { lame_close(gf); *error = path + ": MP3 encoding failed"; return false; }
    // The file is opened only now, so a failed encoding leaves an earlier file as it was.
    File f = openForWrite(path, error);
    if (!f) { lame_close(gf); return false; }
    bool ok = std::fwrite(mp3.data(), 1, (size_t)(bytes + tail), f.get()) == (size_t)(bytes + tail);
    // This fills in the tag frame reserved at the start of the stream, so it must come after the
    // audio is written and before the encoder is closed.
    lame_mp3_tags_fid(gf, f.get());
    lame_close(gf);
    if (!ok) *error = path + ": write failed";
    return ok;
}

bool writeSound(const std::string& path, const Stereo& audio, int channels, std::string* error) {
    // The comparison is case-sensitive, so "a.WAV" is refused, and a path that is nothing but an
    // extension does not count.
    auto ends = [&](const char* ext) { return path.size() > 4 && path.compare(path.size() - 4, 4, ext) == 0; };
    if (ends(".wav")) return writeWav(path, audio, channels, error);
    if (ends(".ogg")) return writeOgg(path, audio, channels, channels == 2 ? 0.3f : 0.4f, error);
    if (ends(".mp3")) return writeMp3(path, audio, channels, error);
    *error = path + ": unknown sound format (use .wav, .ogg or .mp3)";
    return false;
}

} // namespace snd
