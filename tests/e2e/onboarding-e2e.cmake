# A first run walked through the onboarding, then the settings window from the tray.
brindlequay_e2e(test_onboarding_e2e SCRIPT onboarding-e2e.sh SESSION_BUS)
