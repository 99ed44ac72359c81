-- SPDX-License-Identifier: GPL-3.0-or-later
-- What wixl cannot write into the installer, applied to the package it made by
-- scripts/build-windows.sh (msibuild, one statement a line, after the tables' code page has
-- been set to 1251 so that they hold Cyrillic text). Every text written @TEXT_...@ in
-- tamrel.wxs is replaced here; the script checks that none is left, and that every statement
-- changes its table (an UPDATE or DELETE whose WHERE matches no row is a fault).

-- The Russian texts.
UPDATE `Registry` SET `Value` = 'Открыть в Tamrel' WHERE `Value` = '@TEXT_OPEN_IN_TAMREL@'
UPDATE `Registry` SET `Value` = 'Проект ArcView' WHERE `Value` = '@TEXT_TYPE_NAME@'
UPDATE `Shortcut` SET `Description` = 'Замена путей к данным в проектах ArcView 3.x' WHERE `Description` = '@TEXT_SHORTCUT@'
UPDATE `Property` SET `Value` = 'Замена путей к данным в проектах ArcView 3.x. Лицензия: GPL-3.0-or-later' WHERE `Value` = '@TEXT_ARP_COMMENTS@'
UPDATE `LaunchCondition` SET `Description` = 'Установлена более новая версия Tamrel.' WHERE `Description` = '@TEXT_NEWER_INSTALLED@'

-- APR_PROGID: the default value of HKCR\.apr (a raw value, in the 64-bit view), the program
-- that owns the type before the installation. A property of a per-machine installation that
-- the installer's service may read is a secure one.
INSERT INTO `RegLocator` (`Signature_`, `Root`, `Key`, `Type`) VALUES ('AprProgIdSearch', 0, '.apr', 18)
INSERT INTO `AppSearch` (`Property`, `Signature_`) VALUES ('APR_PROGID', 'AprProgIdSearch')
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

UPDATE `Property` SET `Value` = 'APR_PROGID;INSTALLDIR;TAMREL_INSTALLDIR;WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED' WHERE `Property` = 'SecureCustomProperties'

-- Tamrel becomes the program of .apr only where no other program is; else it stands beside it.
UPDATE `Component` SET `Condition` = 'NOT APR_PROGID OR APR_PROGID = "Tamrel.Project"' WHERE `Component` = 'AprOwned'
UPDATE `Component` SET `Condition` = 'APR_PROGID AND APR_PROGID <> "Tamrel.Project"' WHERE `Component` = 'AprBeside'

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
