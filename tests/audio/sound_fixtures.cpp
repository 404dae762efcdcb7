/*
 * Builds the audio tests' input files, so that their length is known beforehand. WAV bytes are put
 * together by hand, field by field; Ogg Vorbis and MP3 go through libvorbisenc and LAME, both fed
 * with the same sine. The writers create missing parent folders themselves and return a bool, so a
 * test can assert on the call. No state is kept between calls, and removing a temporary folder is
 * left to the caller.
 */
#include "sound_fixtures.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

std::string makeTempDir(const char* tag) {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/lw_" + tag + "_XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    // mkdtemp overwrites the six X in place, so it needs a writable, zero-terminated buffer.
    buf.push_back(0);
    return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

void removeTree(const std::string& folder) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

void makeParentFolders(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
}

static void putLe(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back((char)((v >> (8 * i)) & 0xFF));
}

bool writeWav(const std::string& path, int rate, int channels, int bits, const std::vector<int16_t>& samples) {
    std::string data;
    for (int16_t s : samples) {
        switch (bits) {
        // 8-bit WAV samples are unsigned with silence at 128: -32768 becomes 0, 0 becomes 128 and
        // 32767 becomes 255. The low byte is lost.
        case 8: data.push_back((char)((s >> 8) + 128)); break;
        case 16: putLe(data, (uint16_t)s, 2); break;
        // Widening to int32_t first keeps the sign; the sample then fills the top 16 of the 24
        // bits above a zero byte, so taking those bits gives it back exactly.
        case 24: putLe(data, (uint32_t)(int32_t)s << 8, 3); break;
        default: putLe(data, (uint32_t)(int32_t)s << 16, 4); break;
        }
    }
    std::string out = "RIFF";
    putLe(out, (uint32_t)(36 + data.size()), 4);
    out += "WAVEfmt ";
    putLe(out, 16, 4);
    putLe(out, 1, 2);
    putLe(out, channels, 2);
    putLe(out, rate, 4);
    putLe(out, rate * channels * bits / 8, 4);
    putLe(out, channels * bits / 8, 2);
    putLe(out, bits, 2);
    out += "data";
    putLe(out, (uint32_t)data.size(), 4);
    out += data;
    makeParentFolders(path);
    std::ofstream f(path, std::ios::binary);
    f.write(out.data(), (std::streamsize)out.size());
    return (bool)f;
}

static float tone(int frame, int rate) { return 0.5f * (float)std::sin(2.0 * M_PI * 440.0 * frame / rate); }

bool writeOgg(const std::string& path, int rate, int channels, int frames) {
    makeParentFolders(path);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.3f) != 0) {
        fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 7);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page og;
    // Flushing, not waiting for a full page, closes the header pages here, because Vorbis audio
    // has to begin on a fresh page.
    while (ogg_stream_flush(&os, &og)) {
        fwrite(og.header, 1, og.header_len, f);
        fwrite(og.body, 1, og.body_len, f);
    }
    // Moves whatever the encoder has ready into the file. pageout holds back a page that is not
    // yet full; the remainder stays in the stream state for a later call or the final flush.
    auto drain = [&] {
        ogg_packet op;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    fwrite(og.header, 1, og.header_len, f);
                    fwrite(og.body, 1, og.body_len, f);
                }
            }
        }
    };
    for (int done = 0; done < frames;) {
        int n = std::min(1024, frames - done);
        float** buf = vorbis_analysis_buffer(&vd, n);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) buf[c][i] = tone(done + i, rate);
        vorbis_analysis_wrote(&vd, n);
        drain();
        done += n;
    }
    // Writing 0 samples marks the end of the stream: the encoder then gives out its last blocks
    // with the true end position, which lets a decoder report the exact length.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og)) {
        fwrite(og.header, 1, og.header_len, f);
        fwrite(og.body, 1, og.body_len, f);
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return fclose(f) == 0;
}

bool writeMp3(const std::string& path, int rate, int channels, int frames) {
    lame_t gf = lame_init();
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_num_channels(gf, channels);
    lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(gf, 128);
    lame_set_bWriteVbrTag(gf, 1); // the tag frame tells decoders the exact length (no padding heard)
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return false;
    }
    std::vector<int16_t> pcm((size_t)frames * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) pcm[(size_t)i * channels + c] = (int16_t)(tone(i, rate) * 32767);
    std::vector<unsigned char> out((size_t)frames * 5 / 4 + 7200);
    int n = channels == 1 ? lame_encode_buffer(gf, pcm.data(), pcm.data(), frames, out.data(), (int)out.size())
                          : lame_encode_buffer_interleaved(gf, pcm.data(), frames, out.data(), (int)out.size());
    std::string bytes(out.begin(), out.begin() + std::max(n, 0));
    n = lame_encode_flush(gf, out.data(), (int)out.size());
    bytes.append(out.begin(), out.begin() + std::max(n, 0));
    unsigned char tag[4096];
    // The tag holds totals known only after the flush. LAME reserved a frame for it at the start
    // of the output, so the tag is written over that; it must be fetched before lame_close frees
    // the encoder.
    size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
    lame_close(gf);
    if (tagSize > bytes.size()) return false;
    bytes.replace(0, tagSize, (const char*)tag, tagSize);
    makeParentFolders(path);
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), (std::streamsize)bytes.size());
    return (bool)f;
}

// Values run from 1 to 5000 and are never 0, so a frame cannot be taken for silence; the opposite
// sign on the right shows swapped channels. Beyond 5000 frames they repeat.
std::vector<int16_t> rampSamples(int frames) {
    std::vector<int16_t> s((size_t)frames * 2);
    for (int i = 0; i < frames; ++i) {
        s[(size_t)i * 2] = (int16_t)(i % 5000 + 1);
        s[(size_t)i * 2 + 1] = (int16_t)-(i % 5000 + 1);
    }
    return s;
}
