# Under a window manager: what the panel opens comes to the front, the preview stands
# above the panel, and the panel takes the keyboard back when the preview closes.
brindlequay_e2e(test_stacking_e2e SCRIPT stacking-e2e.sh SESSION_BUS)
