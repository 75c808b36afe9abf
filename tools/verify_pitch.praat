# SPDX-License-Identifier: GPL-3.0-or-later
# Praat's pitch of one stretch of a recording, for tools/verify_analyse.py:
# the mean f0 (Hz) of Praat's autocorrelation pitch over the frames whose
# centres lie from Start to End (seconds), channels mixed to one. Praat sees
# half a second on either side so that its analysis windows are full at the
# stretch's ends. Prints the mean with four decimals, or "--undefined--"
# where no frame is voiced.
#   praat --run verify_pitch.praat FILE START END FLOOR CEILING
form Pitch over a stretch
    sentence File
    real Start
    real End
    positive Floor
    positive Ceiling
endform
sound = Read from file: file$
duration = Get total duration
mono = Convert to mono
part = Extract part: max (0, start - 0.5), min (duration, end + 0.5), "rectangular", 1, "yes"
# Time step 5 ms, 15 candidates, very accurate (Gaussian window); Praat's
# standard thresholds and costs otherwise.
pitch = To Pitch (ac): 0.005, floor, 15, "yes", 0.03, 0.45, 0.01, 0.35, 0.14, ceiling
mean = Get mean: start, end, "Hertz"
writeInfoLine: fixed$ (mean, 4)
