#!/bin/sh
# placeholder
exit 0
