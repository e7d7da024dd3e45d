#!/bin/sh
# objdump -p as ORRERY_REAL_OBJDUMP prints it, but with every import row in a form that neither
# binutils 2.40 nor 2.44 writes: the import check must refuse the table, not pass it unread.
"$ORRERY_REAL_OBJDUMP" "$@" | sed -E 's/^\t([0-9a-f]+)(\t +[0-9]+| +<none> +[0-9a-f]+) /\t\1 | /'
