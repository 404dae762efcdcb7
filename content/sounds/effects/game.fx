# Effects of the game scene (same format as title.fx).

# Tower panel closed, "back": a low pop falling away.
sound se/brindle_fx/push23_low.wav
  level -2
  layer sine freq=660>330 len=0.09 decay=0.035 release=0.02
  layer noise lp=2400 len=0.008 gain=0.25
end

# Refused (not enough P, no upgrade): a low double buzz.
sound se/etc/se_boo_00.wav
  level -2
  layer square freq=110 lp=1400 len=0.12 attack=0.004 release=0.03 gain=0.6 repeat=2:0.15
  layer saw freq=116.5 lp=1100 len=0.12 attack=0.004 release=0.03 gain=0.5 repeat=2:0.15
end

# A choice was made (build, upgrade, scrap, settings): a bright upward pair.
sound se/brindle_fx/push66_a_4.wav
  level -1
  reverb 0.2 0.6
  layer sine freq=880 len=0.09 decay=0.05 release=0.02 repeat=2:0.055:1:7
  layer tri freq=1760 len=0.06 decay=0.03 gain=0.25 repeat=2:0.055:1:7
  layer noise hp=3000 len=0.01 gain=0.15
end

# tovra and balso fire: a quick air swing.
sound se/brindle_fx/swing29_04.wav
  level -3
  layer noise lp=700>4200 hp=250>1400 q=1.2 len=0.17 attack=0.05 release=0.1
  layer sine freq=220>330 len=0.12 attack=0.03 release=0.08 gain=0.15
end

# tovra's shot bursts on an enemy: three small bubbles.
sound se/brindle_fx/buble04_02.wav
  level 0
  layer sine freq=500>1500 len=0.045 attack=0.002 decay=0.02 release=0.015 repeat=3:0.038:0.65:5
end

# quendo's fire: a short burst of crackling flame.
sound se/brindle_fx/loop04_03.wav
  level -2
  layer noise lp=900>500 q=0.8 len=0.6 attack=0.06 release=0.3 gain=0.6
  layer noise lp=180 len=0.6 attack=0.08 release=0.3 gain=1.2
  layer crackle freq=2600 density=70 len=0.6 release=0.2 gain=0.8
end

# horla throws a doll: a springy wooden boing.
sound se/brindle_fx/fm015_a_low.wav
  level -2
  layer fm freq=380>620 ratio=1.41 index=3 indexdecay=0.06 len=0.22 decay=0.08 release=0.06 vib=18:0.6
  layer noise lp=2000>5000 hp=800 len=0.1 attack=0.03 release=0.05 gain=0.3
end

# A doll bursts on its target: a small pop with a puff.
sound se/brindle_fx/bom17_a_low.wav
  level 0
  reverb 0.2 0.5
  layer noise lp=3500>300 len=0.35 decay=0.07 release=0.1
  layer sine freq=190>60 len=0.2 decay=0.05 release=0.05 gain=0.8
  layer crackle freq=3000 density=120 len=0.25 decay=0.1 release=0.05 gain=0.4
end

# fenno's grand beam: a bright rising ray with a humming body.
sound se/etc/se_grand_ray_00_low.wav
  level -1
  reverb 0.3 0.7
  layer saw freq=220>330 lp=1500>3000 len=0.65 attack=0.02 decay=0.5 release=0.25 gain=0.4 vib=30:0.15
  layer sine freq=880>1760 len=0.6 attack=0.01 decay=0.3 release=0.25 gain=0.5 vib=40:0.25
  layer noise hp=4000 len=0.5 attack=0.01 decay=0.15 release=0.2 gain=0.2
end

# gaddo launches a missile: a thump, then the rocket's hiss.
sound se/brindle_fx/gun09_low.wav
  level -2
  layer sine freq=140>50 len=0.18 decay=0.05 release=0.05
  layer noise lp=600>3500 hp=400 q=1 len=0.4 attack=0.01 decay=0.15 release=0.15 gain=0.6
  layer noise lp=3000 len=0.012 gain=0.6
end

# The missile explodes: a deep blast with debris.
sound se/brindle_fx/bom21_low.wav
  level 1
  reverb 0.3 0.65
  layer noise lp=2800>140 len=0.85 decay=0.2 release=0.25
  layer sine freq=95>32 len=0.55 decay=0.16 release=0.15 gain=0.9
  layer crackle freq=2200 density=90 at=0.05 len=0.5 decay=0.15 release=0.1 gain=0.5
end

# zirel's blade: a sharp steel sweep with a ring.
sound se/brindle_fx/fire01_low.wav
  level 0
  layer noise hp=1800>5500 lp=9000 q=1.2 len=0.16 attack=0.015 release=0.1 gain=0.8
  layer fm freq=1760 ratio=2.76 index=1.6 indexdecay=0.04 at=0.03 len=0.3 decay=0.08 release=0.1 gain=0.35
end

# An enemy is defeated and fades: a falling airy shimmer.
sound se/brindle_fx/skeleton_disappear_02.wav
  level 1
  reverb 0.4 0.7
  layer sine freq=1300>300 len=0.42 attack=0.005 decay=0.15 release=0.12 vib=12:0.4 gain=0.7
  layer noise hp=2500>600 len=0.4 attack=0.01 decay=0.12 release=0.12 gain=0.35
end

# A coin reaches the P counter: a small clink of two notes.
sound se/brindle_fx/kachi04_e.wav
  level -1
  layer fm freq=1975.5 ratio=3 index=1 indexdecay=0.02 len=0.05 decay=0.02 release=0.01
  layer fm freq=2637 ratio=3 index=1 indexdecay=0.03 at=0.045 len=0.2 decay=0.06 release=0.05
end

# An enemy takes a soul: a thin ghostly call, falling a minor third.
sound se/brindle_fx/cursor01.wav
  level 2
  reverb 0.45 0.75
  layer tri freq=659.3 len=0.14 attack=0.01 decay=0.1 release=0.04 vib=7:0.2
  layer tri freq=554.4 at=0.12 len=0.28 attack=0.01 decay=0.12 release=0.12 vib=7:0.25
  layer sine freq=1318.5>1108.7 len=0.4 attack=0.02 decay=0.12 release=0.12 gain=0.25
end

# An enemy gains its shield: a rising hum with an arpeggio on top.
sound se/brindle_fx/power32_low.wav
  level 0
  reverb 0.25 0.6
  layer saw freq=196>392 lp=500>4000 len=0.4 attack=0.02 decay=0.3 release=0.12 gain=0.45
  layer sine freq=784 len=0.08 decay=0.04 release=0.02 repeat=4:0.06:0.9:4 gain=0.5
end
