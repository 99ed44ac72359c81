-- SPDX-License-Identifier: GPL-3.0-or-later
-- What wixl cannot write into the installer, applied to the package it made by
-- scripts/build-windows.sh (msibuild, one statement a line, after the tables' code page has
-- been set to 1251 so that they hold Cyrillic text). Every text written @TEXT_...@ in
-- tamrel.wxs is replaced here; the script checks that none is left, and that every statement
-- changes its table (an UPDATE or DELETE whose WHERE matches no row is a fault). A statement
-- that ends in "-- with the window" is for the rows of the window and the .apr type only, left
-- out of a package without tamrel.exe.

-- The Russian texts.
UPDATE `Registry` SET `Value` = 'Открыть в Tamrel' WHERE `Value` = '@TEXT_OPEN_IN_TAMREL@'  -- with the window
UPDATE `Registry` SET `Value` = 'Проект ArcView' WHERE `Value` = '@TEXT_TYPE_NAME@'  -- with the window
UPDATE `Shortcut` SET `Description` = 'Замена путей к данным в проектах ArcView 3.x' WHERE `Description` = '@TEXT_SHORTCUT@'  -- with the window
UPDATE `Property` SET `Value` = 'Замена путей к данным в проектах ArcView 3.x. Лицензия: GPL-3.0-or-later' WHERE `Value` = '@TEXT_ARP_COMMENTS@'
UPDATE `LaunchCondition` SET `Description` = 'Установлена более новая версия Tamrel.' WHERE `Description` = '@TEXT_NEWER_INSTALLED@'

-- APR_PROGID: the default value of HKCR\.apr (a raw value, in the 64-bit view), the program
-- that owns the type before the installation. A property of a per-machine installation that
-- the installer's service may read is a secure one.
INSERT INTO `RegLocator` (`Signature_`, `Root`, `Key`, `Type`) VALUES ('AprProgIdSearch', 0, '.apr', 18)  -- with the window
INSERT INTO `AppSearch` (`Property`, `Signature_`) VALUES ('APR_PROGID', 'AprProgIdSearch')  -- with the window
INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('AppSearch', 50)
INSERT INTO `InstallUISequence` (`Action`, `Sequence`) VALUES ('AppSearch', 50)

-- The folder of the installation already there (written by its TamrelCli component): an
-- upgrade, a repair and the uninstallation work in it, not in the default folder. A folder
-- given on the command line (INSTALLDIR=...) wins; it is set before the costs fix the folders.
INSERT INTO `RegLocator` (`Signature_`, `Root`, `Key`, `Name`, `Type`) VALUES ('InstallDirSearch', 2, 'Software\Tamrel', 'InstallDir', 18)
INSERT INTO `AppSearch` (`Property`, `Signature_`) VALUES ('TAMREL_INSTALLDIR', 'InstallDirSearch')
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('SetInstallDirFromRegistry', 51, 'INSTALLDIR', '[TAMREL_INSTALLDIR]')
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('SetInstallDirFromRegistry', 'TAMREL_INSTALLDIR AND NOT INSTALLDIR', 60)
INSERT INTO `InstallUISequence` (`Action`, `Condition`, `Sequence`) VALUES ('SetInstallDirFromRegistry', 'TAMREL_INSTALLDIR AND NOT INSTALLDIR', 60)

UPDATE `Property` SET `Value` = 'APR_MACHINE_PROGID;APR_PROGID;INSTALLDIR;TAMREL_INSTALLDIR;WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED' WHERE `Property` = 'SecureCustomProperties'

-- Tamrel becomes the program of .apr only where no other program is; else it stands beside it.
UPDATE `Component` SET `Condition` = 'NOT APR_PROGID OR APR_PROGID = "Tamrel.Project"' WHERE `Component` = 'AprOwned'  -- with the window
UPDATE `Component` SET `Condition` = 'APR_PROGID AND APR_PROGID <> "Tamrel.Project"' WHERE `Component` = 'AprBeside'  -- with the window

-- Add/Remove Programs names the folder installed to (a property set right after the costs are
-- known, when INSTALLDIR is final).
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('SetInstallLocation', 51, 'ARPINSTALLLOCATION', '[INSTALLDIR]')
INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('SetInstallLocation', 1001)

-- A package of the same version built again (each build has a product code of its own)
-- replaces the one installed instead of being installed beside it: the upgrade search includes
-- its version (msidbUpgradeAttributesVersionMaxInclusive beside MigrateFeatures). The
-- attributes are part of the row's key: the row is made again. @VERSION@ is the package's.
DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'
INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('{73CA9B09-B397-42A8-924F-2A6E15CEDBE8}', '@VERSION@', 513, 'WIX_UPGRADE_DETECTED')

-- HKCR\.apr's default value is never removed with the component that wrote it (a permanent
-- component): another program, ArcView, may have taken .apr since, and an upgrade or the
-- uninstallation would delete its value. The uninstallation (not the removal of an old version
-- by an upgrade) deletes the value itself, with reg.exe, where it still names Tamrel.Project;
-- should the uninstallation fail after that, the rollback writes it back.
UPDATE `Component` SET `Attributes` = 276 WHERE `Component` = 'AprOwned'  -- with the window
INSERT INTO `RegLocator` (`Signature_`, `Root`, `Key`, `Type`) VALUES ('AprMachineProgIdSearch', 2, 'Software\Classes\.apr', 18)  -- with the window
INSERT INTO `AppSearch` (`Property`, `Signature_`) VALUES ('APR_MACHINE_PROGID', 'AprMachineProgIdSearch')  -- with the window
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('SetRegExe', 51, 'TAMREL_REG_EXE', '[System64Folder]reg.exe')  -- with the window
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('RestoreAprDefault', 3442, 'TAMREL_REG_EXE', 'add HKLM\Software\Classes\.apr /ve /d Tamrel.Project /f /reg:64')  -- with the window
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('RemoveAprDefault', 3186, 'TAMREL_REG_EXE', 'delete HKLM\Software\Classes\.apr /ve /f /reg:64')  -- with the window
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('SetRegExe', '', 1002)  -- with the window
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('RestoreAprDefault', 'REMOVE~="ALL" AND NOT UPGRADINGPRODUCTCODE AND APR_MACHINE_PROGID = "Tamrel.Project"', 2605)  -- with the window
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('RemoveAprDefault', 'REMOVE~="ALL" AND NOT UPGRADINGPRODUCTCODE AND APR_MACHINE_PROGID = "Tamrel.Project"', 2610)  -- with the window
