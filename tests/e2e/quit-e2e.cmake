# Signals end the program as its Quit does.
brindlequay_e2e(test_quit_e2e SCRIPT quit-e2e.sh)
