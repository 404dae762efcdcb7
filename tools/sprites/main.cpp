// Makes the map pictures of the game: chip sheets, lamps, enemies, golem towers, souls, shots,
// effects, shadows, markers and floor glows, from the readable sources in content/sprites/.
// Usage: lanternward_sprites CONTENT_DIR DATA_DIR SHEETS_DIR
#include <chrono>
#include <cstdio>
#include <string>

#include "groups.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s CONTENT_DIR DATA_DIR SHEETS_DIR\n", argv[0]);
    return 2;
  }
  Paths p{argv[1], argv[2], argv[3]};
  auto t0 = std::chrono::steady_clock::now();
  struct Group {
    const char* name;
    int (*make)(const Paths&);
  };
  const Group groups[] = {
      {"chip sheets and lamps", makeMapPictures},
      {"enemies and faces", makeEnemies},
      {"golem towers", makeTowers},
      {"souls, shots and effects", makeShots},
      {"shadows, markers and floors", makeMarkers},
  };
  for (const Group& g : groups) {
    int n = g.make(p);
    std::printf("sprites: %-30s %3d pictures\n", g.name, n);
    std::fflush(stdout);
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("sprites: done in %.1f s\n", secs);
  return 0;
}
