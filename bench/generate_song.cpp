// velutto-generate-song OUT.mid [MEGABYTES]: writes a generated format 1 song.
#include <cstdio>
#include <cstdlib>

#include "bench/song_generator.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: velutto-generate-song out.mid [megabytes]\n", stderr);
        return 2;
    }
    // Megabytes are decimal: 2.5 asks for 2,500,000 bytes. Text that is no number reads as 0.
    const double megabytes = argc > 2 ? std::atof(argv[2]) : 10.0;
    const GeneratedSong song = generateSong(argv[1], uint64_t(megabytes * 1e6));
    // A song of zero bytes is how the generator's failure shows here; the exit status is then 1.
    if (song.bytes == 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("%s: %llu bytes, %llu events\n", argv[1], (unsigned long long)song.bytes,
                (unsigned long long)song.events);
    return 0;
}
