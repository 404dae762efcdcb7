# Effects of the title screens.
#
# A block "sound PATH ... end" is one file under data/. Each "layer" adds one voice:
#   layer WAVE key=value ...      WAVE: sine tri saw square noise fm crackle pluck kick snare hat tick tom
#   at=s len=s                    start and length in seconds
#   freq=A>B  lp=A>B  hp=A>B      pitch, low-pass and high-pass, swept from A to B over the layer
#   attack=s decay=s release=s    linear rise, exponential fall (time constant), linear fade at the end
#   gain=  q=  vib=rate:semitones  ratio= index= indexdecay= (fm)  density= (crackle pops per second)
#   repeat=N:gap[:fall[:semitones]]   N copies, gap seconds apart, each `fall` times as loud, shifted
# "level dB" sets the loudness against the common effect loudness; "reverb wet room" adds a room.

# Hover: the cursor moved onto another button. A soft wooden tock.
sound se/velmo/button_001.mp3
  level -3
  layer sine freq=1480>1320 len=0.05 decay=0.012 release=0.01
  layer sine freq=740>700 len=0.11 decay=0.045 release=0.03 gain=0.6
  layer tri freq=2960 len=0.03 decay=0.006 gain=0.3
  layer noise lp=5000 len=0.006 gain=0.2
end

# Decide on the title (start, choose a stage or mode): a bright two-note bell rising a fifth.
sound se/QZR/se_title_decide_volume_low.wav
  level -1
  reverb 0.5 0.75
  layer fm freq=1046.5 ratio=3.5 index=2.2 indexdecay=0.05 len=0.5 decay=0.14 release=0.1 repeat=2:0.075:1.1:7
  layer sine freq=523.25 len=0.4 decay=0.12 gain=0.3 release=0.1
end

# Back / return on the title: two soft notes falling.
sound se/brindle_fx/cursor11.wav
  level -2
  layer tri freq=987.8 len=0.07 decay=0.03 release=0.02 repeat=2:0.065:0.8:-5
  layer sine freq=493.9 len=0.12 decay=0.04 gain=0.3 release=0.03
end

# The carousel turns: a short swish with a light beep on top.
sound se/brindle_fx/pi79.wav
  level -2
  layer noise lp=1200>6000 hp=600>2500 q=0.9 len=0.14 attack=0.03 release=0.08 gain=0.7
  layer sine freq=1568>1760 at=0.02 len=0.06 decay=0.025 release=0.02 gain=0.6
end
