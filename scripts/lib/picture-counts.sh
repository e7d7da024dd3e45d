# shellcheck shell=bash
# Sourced by the tests that look at the saver's picture on a screenshot:
#   picture_counts FILE   prints the share of near-black pixels and the number of near-white ones
picture_counts() {
    convert "$1" -colorspace gray \
        \( +clone -threshold 6% -format '%[fx:1-mean] ' -write info: +delete \) \
        -threshold 78% -format '%[fx:round(mean*w*h)]\n' info:
}
