// enemies.h — spawning, walking, carrying souls off, defeat and leaving.
#pragma once

constexpr int kMaxAliveEnemies = 255; // one slot always stays free

// Spawns the enemies that are due (late ones too), then updates every slot 0-255 in order.
void updateEnemies();
// The enemy's speed for this tick from its kind, the slow and whether it carries a soul; also
// counts down the slow.
void updateEnemySpeed(int i);
// Adds `damage` to enemy e: the shield takes multiplier * damage first; once it breaks, the overshoot
// and the full damage come off the hit points.
void damageEnemy(int e, int damage, int shieldMultiplier);
