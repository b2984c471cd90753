# The real program under its own X server, driven with xdotool.
brindlequay_e2e(test_shell_e2e SCRIPT shell-e2e.sh)
