# The home screen and the file actions, driven as a user would.
brindlequay_e2e(test_actions_e2e SCRIPT actions-e2e.sh)
